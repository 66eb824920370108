// Executables and compiled code: ELF type and class (2001), Mach-O universal
// binaries told from Java class files (2014), PE images told from plain DOS
// executables (2016), COFF objects (2020), compiled Python by its magic number
// (2025) and compiled terminfo entries (2036).
#include "checks/extended_checks.h"
#include "formats/extended_ids.h"

namespace {

// An unsigned field of width bytes (2, 4 or 8) at offset, in the given byte
// order; false when the data ends first.
bool FieldAt(FIReader* reader, uint32_t offset, uint32_t width, bool big, uint64_t* value) {
  uint8_t b[8];
  if (!FIBytesAt(reader, offset, b, width)) return false;
  uint64_t v = 0;
  for (uint32_t i = 0; i < width; ++i) v |= static_cast<uint64_t>(b[big ? width - 1 - i : i]) << (8 * i);
  *value = v;
  return true;
}

constexpr uint32_t kElfTypeOffset = 16;
constexpr uint64_t kElfRelocatable = 1, kElfExecutable = 2, kElfShared = 3, kElfCore = 4;
constexpr uint64_t kProgramInterpreter = 3, kProgramDynamic = 2;
constexpr uint64_t kDynamicSoname = 14, kDynamicFlags1 = 0x6FFFFFFB, kFlags1Pie = 0x08000000;
// Bounds on the walk: program headers and dynamic entries looked at.
constexpr uint64_t kMaxProgramHeaders = 64, kMaxDynamicEntries = 512;

// Whether a shared-object ELF file is a position-independent executable: its
// dynamic section says so, or it names an interpreter and no soname.
bool ElfIsPie(FIReader* reader, bool wide, bool big) {
  const uint32_t word = wide ? 8 : 4;
  uint64_t phoff = 0, phentsize = 0, phnum = 0;
  if (!FieldAt(reader, wide ? 32 : 28, word, big, &phoff) || !FieldAt(reader, wide ? 54 : 42, 2, big, &phentsize) ||
      !FieldAt(reader, wide ? 56 : 44, 2, big, &phnum))
    return false;
  if (phentsize < (wide ? 56u : 32u) || phnum > kMaxProgramHeaders || phoff > INT32_MAX) return false;
  bool interpreter = false;
  uint64_t dyn_offset = 0, dyn_size = 0;
  for (uint64_t i = 0; i < phnum; ++i) {
    const uint64_t at = phoff + i * phentsize;
    uint64_t type = 0;
    if (at > INT32_MAX || !FieldAt(reader, static_cast<uint32_t>(at), 4, big, &type)) return false;
    if (type == kProgramInterpreter) interpreter = true;
    if (type == kProgramDynamic) {
      // p_offset and p_filesz: after p_type (and p_flags in 64-bit headers).
      if (!FieldAt(reader, static_cast<uint32_t>(at + (wide ? 8 : 4)), word, big, &dyn_offset) ||
          !FieldAt(reader, static_cast<uint32_t>(at + (wide ? 32 : 16)), word, big, &dyn_size))
        return false;
    }
  }
  bool soname = false;
  const uint64_t entry = 2 * word;
  for (uint64_t i = 0; i < kMaxDynamicEntries && (i + 1) * entry <= dyn_size; ++i) {
    const uint64_t at = dyn_offset + i * entry;
    uint64_t tag = 0, value = 0;
    if (at > INT32_MAX || !FieldAt(reader, static_cast<uint32_t>(at), word, big, &tag) ||
        !FieldAt(reader, static_cast<uint32_t>(at + word), word, big, &value))
      break;
    if (tag == 0) break;
    if (tag == kDynamicFlags1 && (value & kFlags1Pie) != 0) return true;
    if (tag == kDynamicSoname) soname = true;
  }
  return interpreter && !soname;
}

}  // namespace

FormatId FICheckElf(FIReader* reader) {
  // The record matched "\x7FELF"; class, byte order and version follow.
  const int16_t cls = FIGetByte(reader), data = FIGetByte(reader), version = FIGetByte(reader);
  if ((cls != 1 && cls != 2) || (data != 1 && data != 2) || version != 1) return 0;
  const bool wide = cls == 2, big = data == 2;
  uint64_t type = 0;
  if (!FieldAt(reader, kElfTypeOffset, 2, big, &type)) return 0;
  switch (type) {
    case kElfRelocatable: return wide ? FIID_ELF64_OBJECT : FIID_ELF32_OBJECT;
    case kElfExecutable: return wide ? FIID_ELF64_EXECUTABLE : FIID_ELF32_EXECUTABLE;
    case kElfCore: return wide ? FIID_ELF64_CORE : FIID_ELF32_CORE;
    case kElfShared:
      if (ElfIsPie(reader, wide, big)) return wide ? FIID_ELF64_PIE : FIID_ELF32_PIE;
      return wide ? FIID_ELF64_SHARED : FIID_ELF32_SHARED;
    default: return FIID_ELF_OTHER;
  }
}

FormatId FICheckCafeBabe(FIReader* reader) {
  // CA FE BA BE opens both: a universal binary goes on with a small count of
  // architectures, a class file with its minor and major version.
  constexpr uint32_t kMaxArchitectures = 30, kFirstClassMajor = 45, kLastClassMajor = 99;
  uint32_t next = 0;
  if (FIReadDWordBE(reader, &next) != 0) return 0;
  if (next >= 1 && next <= kMaxArchitectures) return FIID_MACHO_FAT;
  const uint32_t major = next & 0xFFFF;
  if (major >= kFirstClassMajor && major <= kLastClassMajor) return FIID_JAVA_CLASS;
  return 0;
}

FormatId FICheckPe(FIReader* reader) {
  // The record matched "MZ". The new header's offset is at 0x3C; a PE image
  // has "PE\0\0" there, then the COFF header and the optional header.
  constexpr uint32_t kNewHeaderPointer = 0x3C, kMaxNewHeader = 0x1000000;
  constexpr uint32_t kPe32Magic = 0x10B, kPe32PlusMagic = 0x20B;
  constexpr uint32_t kClrDirectory = 14;
  uint64_t lfanew = 0;
  if (!FieldAt(reader, kNewHeaderPointer, 4, false, &lfanew) || lfanew < 0x40 || lfanew > kMaxNewHeader)
    return FIID_DOS_MZ;
  const uint32_t pe = static_cast<uint32_t>(lfanew);
  uint64_t signature = 0, optional_size = 0, magic = 0;
  if (!FieldAt(reader, pe, 4, false, &signature) || signature != 0x4550) return FIID_DOS_MZ;
  if (!FieldAt(reader, pe + 20, 2, false, &optional_size) || !FieldAt(reader, pe + 24, 2, false, &magic)) return 0;
  const bool plus = magic == kPe32PlusMagic;
  if (!plus && magic != kPe32Magic) return 0;
  // The count of data directories, then the directories of 8 bytes each.
  const uint32_t optional = pe + 24;
  const uint32_t count_at = optional + (plus ? 108 : 92);
  const uint32_t clr_at = optional + (plus ? 112 : 96) + kClrDirectory * 8;
  uint64_t directories = 0, clr = 0;
  if (optional_size >= clr_at + 8 - optional && FieldAt(reader, count_at, 4, false, &directories) &&
      directories > kClrDirectory && FieldAt(reader, clr_at, 4, false, &clr) && clr != 0)
    return FIID_DOTNET;
  return plus ? FIID_PE32_PLUS : FIID_PE32;
}

FormatId FICheckCoff(FIReader* reader) {
  // A COFF object: a known machine, a few sections, no optional header and a
  // symbol table that starts after the section headers.
  constexpr uint64_t kMachines[] = {0x14C, 0x8664, 0xAA64, 0x1C0, 0x1C4};
  constexpr uint64_t kMaxSections = 96, kSectionHeader = 40, kCoffHeader = 20;
  uint64_t machine = 0, sections = 0, symbols_at = 0, optional_size = 0;
  if (!FieldAt(reader, 0, 2, false, &machine) || !FieldAt(reader, 2, 2, false, &sections) ||
      !FieldAt(reader, 8, 4, false, &symbols_at) || !FieldAt(reader, 16, 2, false, &optional_size))
    return 0;
  bool known = false;
  for (uint64_t m : kMachines) known = known || m == machine;
  if (!known || sections == 0 || sections > kMaxSections || optional_size != 0) return 0;
  if (symbols_at != 0 && symbols_at < kCoffHeader + sections * kSectionHeader) return 0;
  // The first section's name: printable, or '/' and a string table index.
  const int16_t first = FIByteAt(reader, kCoffHeader);
  if (first != '.' && first != '/' && !(first >= 'A' && first <= 'z')) return 0;
  return FIID_COFF_OBJECT;
}

FormatId FICheckPyc(FIReader* reader) {
  // The record matched CR LF at offset 2. The 16-bit magic number before it
  // says the version that wrote the file; the marshalled code object follows
  // the header, whose size the version sets.
  struct Version {
    uint16_t first, last;
    FormatId id;
    uint8_t header;  // bytes before the code object
  };
  static constexpr Version kVersions[] = {
      {3000, 3131, FIID_PYC_3_0_TO_3_5, 8},  {3141, 3180, FIID_PYC_3_0_TO_3_5, 8},
      {3190, 3351, FIID_PYC_3_0_TO_3_5, 12}, {3360, 3379, FIID_PYC_3_6, 12},
      {3390, 3399, FIID_PYC_3_7, 16},        {3400, 3419, FIID_PYC_3_8, 16},
      {3420, 3429, FIID_PYC_3_9, 16},        {3430, 3449, FIID_PYC_3_10, 16},
      {3450, 3499, FIID_PYC_3_11, 16},       {3500, 3549, FIID_PYC_3_12, 16},
      {3550, 3599, FIID_PYC_3_13, 16},       {3600, 3699, FIID_PYC_3_14, 16},
      {20121, 20121, FIID_PYC_2, 8},         {50823, 50823, FIID_PYC_2, 8},
      {60202, 60202, FIID_PYC_2, 8},         {60717, 60717, FIID_PYC_2, 8},
      {62011, 62211, FIID_PYC_2, 8},
  };
  constexpr uint8_t kCode = 'c', kCodeRef = 0xE3;  // marshal's code type, with and without the reference flag
  uint64_t magic = 0;
  if (!FieldAt(reader, 0, 2, false, &magic)) return 0;
  for (const Version& v : kVersions) {
    if (magic < v.first || magic > v.last) continue;
    if (v.header == 16) {
      // A flags word of which only the two low bits are in use.
      uint64_t flags = 0;
      if (!FieldAt(reader, 4, 4, false, &flags) || flags > 3) return 0;
    }
    const int16_t type = FIByteAt(reader, v.header);
    return type == kCode || type == kCodeRef ? v.id : 0;
  }
  return 0;
}

FormatId FICheckTerminfo(FIReader* reader) {
  // The header's six 16-bit fields, then the terminal's names: printable,
  // ending in the NUL that the names' size counts.
  constexpr uint64_t kLegacy = 0x011A, kExtended = 0x021E;
  constexpr uint64_t kMaxNames = 512, kMaxBooleans = 64, kMaxNumbers = 64, kMaxStrings = 1024;
  uint64_t f[6];
  for (uint32_t i = 0; i < 6; ++i)
    if (!FieldAt(reader, 2 * i, 2, false, &f[i])) return 0;
  if (f[0] != kLegacy && f[0] != kExtended) return 0;
  if (f[1] < 2 || f[1] > kMaxNames || f[2] > kMaxBooleans || f[3] > kMaxNumbers || f[4] > kMaxStrings) return 0;
  if (FIReaderSeek(reader, 12, FI_SEEK_SET) != 0) return 0;
  for (uint64_t i = 0; i + 1 < f[1]; ++i) {
    const int16_t c = FIGetByte(reader);
    if (c < 0x20 || c > 0x7E) return 0;
  }
  if (FIGetByte(reader) != 0) return 0;
  return f[0] == kLegacy ? FIID_TERMINFO : FIID_TERMINFO_EXTENDED;
}
