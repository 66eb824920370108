// OpenPGP binary data (2279): the first packet's header (old or new format),
// a body length that the file can hold, and the body's first fields as each
// packet type of a message's or key's start lays them out (RFC 4880).
#include "checks/extended_checks.h"
#include "formats/extended_ids.h"

namespace {

constexpr int kPublicKeyEncrypted = 1, kSignature = 2, kSymmetricKeyEncrypted = 3, kSecretKey = 5,
              kPublicKey = 6, kCompressed = 8, kSecretSubkey = 7, kPublicSubkey = 14;

bool PublicAlgorithm(int a) { return a == 1 || a == 2 || a == 3 || a == 16 || a == 17 || a == 18 || a == 19 || a == 22; }
bool SymmetricAlgorithm(int a) { return a >= 1 && a <= 13; }
bool HashAlgorithm(int a) { return (a >= 1 && a <= 3) || (a >= 8 && a <= 14); }
bool SignatureType(int t) {
  switch (t) {
    case 0x00: case 0x01: case 0x02: case 0x10: case 0x11: case 0x12: case 0x13: case 0x18:
    case 0x19: case 0x1F: case 0x20: case 0x28: case 0x30: case 0x40: case 0x50:
      return true;
    default:
      return false;
  }
}

}  // namespace

FormatId FICheckOpenPgp(FIReader* reader) {
  constexpr uint32_t kMinBody = 2;
  uint8_t h[8];
  if (!FIBytesAt(reader, 0, h, 1) || (h[0] & 0x80) == 0) return 0;
  int tag = 0;
  uint32_t body_at = 0;
  int64_t length = -1;  // -1: up to the end (indeterminate or partial)
  if (h[0] & 0x40) {
    // New format: the tag in six bits, then a one-, two- or five-byte length.
    tag = h[0] & 0x3F;
    if (!FIBytesAt(reader, 1, h + 1, 1)) return 0;
    if (h[1] < 192) {
      length = h[1];
      body_at = 2;
    } else if (h[1] < 224) {
      if (!FIBytesAt(reader, 2, h + 2, 1)) return 0;
      length = ((h[1] - 192) << 8) + h[2] + 192;
      body_at = 3;
    } else if (h[1] == 255) {
      if (!FIBytesAt(reader, 2, h + 2, 4)) return 0;
      length = static_cast<int64_t>(h[2]) << 24 | h[3] << 16 | h[4] << 8 | h[5];
      body_at = 6;
    } else {
      body_at = 2;  // partial body lengths
    }
  } else {
    // Old format: the tag in four bits, the length's size in two.
    tag = (h[0] >> 2) & 0x0F;
    const int type = h[0] & 3;
    const uint32_t bytes = type == 0 ? 1 : type == 1 ? 2 : type == 2 ? 4 : 0;
    if (bytes > 0) {
      if (!FIBytesAt(reader, 1, h + 1, bytes)) return 0;
      length = 0;
      for (uint32_t i = 0; i < bytes; ++i) length = length << 8 | h[1 + i];
    }
    body_at = 1 + bytes;
  }
  if (length >= 0 && length < kMinBody) return 0;
  uint8_t b[6] = {};
  if (!FIBytesAt(reader, body_at, b, 2)) return 0;
  FIBytesAt(reader, body_at, b, 6);  // as far as the file goes; fields past it stay 0
  bool fits = false;
  switch (tag) {
    case kPublicKeyEncrypted:
      fits = b[0] == 3;  // then an 8-byte key ID and the algorithm
      if (fits) {
        const int16_t algorithm = FIByteAt(reader, body_at + 9);
        fits = algorithm >= 0 && PublicAlgorithm(algorithm);
      }
      break;
    case kSignature:
      fits = (b[0] == 4 || b[0] == 5) && SignatureType(b[1]) && PublicAlgorithm(b[2]) && HashAlgorithm(b[3]);
      break;
    case kSymmetricKeyEncrypted:
      fits = (b[0] == 4 || b[0] == 5) && SymmetricAlgorithm(b[1]);
      break;
    case kSecretKey: case kPublicKey: case kSecretSubkey: case kPublicSubkey:
      // Version 4 or 5, a creation time, the algorithm.
      fits = (b[0] == 4 || b[0] == 5) && PublicAlgorithm(b[5]);
      break;
    case kCompressed:
      fits = b[0] <= 3;
      break;
    default:
      fits = false;
  }
  return fits ? FIID_OPENPGP : 0;
}
