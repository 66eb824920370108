#include "bench/corpus.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sig/table.h"
#include "tests/record_sample.h"

namespace fs = std::filesystem;

namespace {

constexpr uintmax_t kMaxSize = 1 << 20;

bool Load(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !bytes.empty();
}

}  // namespace

std::vector<std::string> FindFiles(const std::vector<std::string>& roots) {
  std::vector<std::string> all;
  for (const std::string& root : roots) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec),
         end;
         it != end; it.increment(ec)) {
      if (ec) break;
      std::error_code e2;
      if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
      uintmax_t size = it->file_size(e2);
      if (e2 || size == 0 || size > kMaxSize) continue;
      std::string path = it->path().string();
      if (path.find('\n') == std::string::npos) all.push_back(std::move(path));
    }
  }
  std::sort(all.begin(), all.end());
  return all;
}

std::vector<std::string> Spread(const std::vector<std::string>& files, size_t count) {
  std::vector<std::string> out;
  if (files.empty() || count == 0) return out;
  double step = std::max(1.0, static_cast<double>(files.size()) / static_cast<double>(count));
  for (double at = 0; at < files.size() && out.size() < count; at += step)
    out.push_back(files[static_cast<size_t>(at)]);
  return out;
}

std::vector<CorpusFile> LoadFiles(const std::vector<std::string>& paths) {
  std::vector<CorpusFile> files;
  for (const std::string& path : paths) {
    CorpusFile f;
    f.path = path;
    if (Load(f.path, f.bytes)) files.push_back(std::move(f));
  }
  return files;
}

std::vector<CorpusFile> BuildCorpus(const std::vector<std::string>& paths, const std::string& sample_dir) {
  std::vector<CorpusFile> corpus = LoadFiles(paths);
  fs::create_directories(sample_dir);
  int number = 1;
  for (size_t at = 0, next; at < FIBuiltinTable.size; at = next, ++number) {
    next = FISigNextRecordIn(FIBuiltinTable, at);
    RecordSample s = SynthesizeRecord(FIBuiltinTable.code + at, next - at);
    // Compound documents cannot be written as plain files; checks have no fixed pattern.
    if (s.compound || s.answer == 0 || s.data.empty()) continue;
    CorpusFile f;
    f.path = sample_dir + "/record" + std::to_string(number) + "." + s.name;
    f.bytes = s.data;
    f.synthesized = true;
    std::ofstream(f.path, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    corpus.push_back(std::move(f));
  }
  return corpus;
}
