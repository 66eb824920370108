#include <cctype>
#include <cstring>

#include "api/identify.h"
#include "sig/gate.h"
#include "sig/interpreter.h"
#include "sig/table.h"

namespace {

constexpr size_t kNameBytes = 256;

uint16_t WideAt(const uint8_t* name, size_t i) {
  return static_cast<uint16_t>(name[2 * i] | (name[2 * i + 1] << 8));
}

bool TextFallbackWanted(uint32_t flags) {
  if (flags & FIFLAG_EXTTEXT) return true;
  UTOptionSet* set = UTGetGlobalOptionSet();
  if (set == nullptr) return false;
  uint32_t value = 0, size = sizeof value;
  return UTGetOption(set, FIOPT_IDFLAGS, &value, &size) == 0 && (value & 1u);
}

}  // namespace

void FIExtensionOf(const uint8_t* name, bool wide, uint8_t extension[3]) {
  extension[0] = extension[1] = extension[2] = 0;
  // The name's end is its terminating 0, searched within the buffer only.
  size_t units = wide ? kNameBytes / 2 : kNameBytes;
  auto at = [&](size_t i) -> unsigned { return wide ? WideAt(name, i) : name[i]; };
  size_t end = 0;
  while (end < units && at(end) != 0) ++end;
  size_t dot = end;
  while (dot > 0) {
    --dot;
    if (at(dot) == 0x2E) {
      for (size_t k = 0; k < 3; ++k) {
        size_t i = dot + 1 + k;
        if (i >= end) break;
        extension[k] = static_cast<uint8_t>(std::toupper(static_cast<uint8_t>(at(i) & 0xFF)));
      }
      return;
    }
  }
}

int16_t FIIdentify(IOHandle* handle, uint32_t flags, FormatId* id, const FIIdOptions& options) {
  uint8_t class_id[16] = {};
  bool has_class_id = handle->getinfo(handle, IOINFO_COMPOUND, nullptr) == 0 &&
                      handle->getinfo(handle, IOINFO_CLASSID, class_id) == 0;

  uint8_t name[kNameBytes] = {};
  if (handle->getinfo(handle, IOINFO_NAME, name) != 0) std::memset(name, 0, sizeof name);
  uint32_t kind = 0;
  if (handle->getinfo(handle, IOINFO_NAMEKIND, &kind) != 0) kind = 0;

  FIReader* reader = FIReaderCreateWith(handle, options.alloc);
  if (reader == nullptr) {
    *id = FIID_UNKNOWN;
    handle->seek(handle, 0, 0);
    return 0;
  }

  uint8_t extension[3];
  FIExtensionOf(name, kind == IONAME_WIDE, extension);
  const FISigContext context{extension, has_class_id, class_id};

  *id = 0;
  FIMatch first;
  bool fetched = false;  // the reader stands just after byte, read at fetched_at
  uint32_t fetched_at = 0;
  uint8_t byte = 0;
  for (size_t i = 0; i < SigRecordCount; ++i) {
    // Records settled by their gate (sig/gate.h). Until a record runs, the
    // reader stays just after the byte a byte gate fetched, so gates at the
    // same offset test that byte again without a new seek and get.
    const FISigGate& gate = SigRecordGates[i];
    uint16_t check = 0;
    FormatId answer = 0;
    switch (gate.kind) {
      case FIGATE_BYTE:
        if (!fetched || fetched_at != gate.offset) {
          fetched = FIReaderSeekInWindow(reader, gate.offset);
          fetched_at = gate.offset;
          if (fetched) byte = static_cast<uint8_t>(FIGetByte(reader));
        }
        if (fetched && !FIGateAdmits(gate, byte)) continue;
        break;
      case FIGATE_CLASSID:
        if (!has_class_id || std::memcmp(gate.text, class_id, 16) != 0) continue;
        break;
      case FIGATE_EXT:
        if (std::memcmp(gate.text, extension, gate.count) != 0) continue;
        break;
      case FIGATE_CHECK:
        fetched = false;
        check = gate.check_id;
        answer = gate.check(reader);
        break;
      case FIGATE_NONE:
        break;
    }
    if (gate.kind != FIGATE_CHECK) {
      fetched = false;
      const size_t at = SigRecordStarts[i], next = SigRecordStarts[i + 1];
      answer = FISigRun(SigTable + at, next - at, reader, context, &check);
    }
    if (answer == 0) continue;
    FIMatch match{static_cast<int>(i + 1), check, answer};
    if (first.record == 0) {
      first = match;
      *id = answer;
    }
    if (options.candidate == nullptr) break;
    options.candidate(options.user, match);
  }
  if (options.match != nullptr) *options.match = first;

  if (first.record == 0) {
    if (TextFallbackWanted(flags))
      FIExtTextID(reader, id);
    else
      *id = FIID_UNKNOWN;
  }
  FIReaderDestroy(reader);
  handle->seek(handle, 0, 0);
  return 0;
}

extern "C" int16_t FIIdHandle(IOHandle* handle, uint32_t flags, FormatId* id) {
  return FIIdentify(handle, flags, id, FIIdOptions{});
}
