// The directories of a walk, one listing each: what a directory holds, sorted,
// with the subdirectories to walk into told apart. A listing is a node of the
// walk's tree: its subdirectories are listings of their own, so that they can
// be listed ahead of the walk, on other threads, while it goes through them in
// order.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct DirEntry {
  std::string path;
  unsigned char type;  // d_type: DT_UNKNOWN when the file system does not say
  bool directory;      // a directory the walk goes into
};

using DirectoryId = std::pair<dev_t, ino_t>;

struct Listing {
  std::string dir;
  // Where the walk meets it: the index of each subdirectory on the way from
  // the root. Listings ahead of the walk are listed in this order.
  std::vector<uint32_t> order;
  // The directories above it that could be told apart.
  std::vector<DirectoryId> above;

  // Filled by ListDirectory.
  bool known = false;  // the directory's stat succeeded: id holds it
  DirectoryId id{};
  // The walk never enters it: it is one of the directories above. Nothing
  // was read.
  bool repeats = false;
  int error = 0;  // the errno of a directory that could not be read
  std::vector<DirEntry> entries;
  // The entries that are directories, in entry order, and their listings,
  // made when they are wanted (MakeSubdir): the walk takes each as it comes
  // to it.
  std::vector<uint32_t> subdir_entries;
  std::vector<std::shared_ptr<Listing>> subdirs;
  size_t made = 0;  // how many of subdirs, from the first, the lister has made

  // The lister's bookkeeping: the state changes under its lock, and once it
  // reads Listed everything above is filled.
  enum State { Unlisted, Busy, Listed };  // Busy: being listed
  std::atomic<State> state = Unlisted;
  bool dropped = false;  // the walk is done with it: no need to list it
  bool ahead = false;    // counted among the listings held ahead of the walk
};

bool IsDirectory(const std::string& path, bool follow);

// Lists one directory: its stat and its sorted entries (what could be read
// of a directory that failed half-way), subdirectories told apart. With links
// followed, a link to a directory is a directory.
void ListDirectory(Listing& listing, bool follow);

// Makes the listing, not yet listed, of the k-th subdirectory.
std::shared_ptr<Listing> MakeSubdir(const Listing& listing, size_t k);

// Hands the walk its listings.
class Lister {
 public:
  virtual ~Lister() = default;
  // Answers once the listing is listed.
  virtual void Await(Listing& listing) = 0;
  // The listing of the k-th subdirectory, which the walk comes to now; the
  // walk takes them in order.
  virtual std::shared_ptr<Listing> Subdir(Listing& listing, size_t k) = 0;
  // The walk is done with the listing and everything under it.
  virtual void Drop(Listing& listing) = 0;
};

// Lists each directory on the spot, when the walk comes to it.
class InlineLister : public Lister {
 public:
  explicit InlineLister(bool follow) : follow_(follow) {}
  void Await(Listing& listing) override;
  std::shared_ptr<Listing> Subdir(Listing& listing, size_t k) override { return MakeSubdir(listing, k); }
  void Drop(Listing&) override {}

 private:
  const bool follow_;
};
