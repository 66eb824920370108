#include "refine/family_member.h"

#include <algorithm>
#include <initializer_list>

#include "api/walk.h"
#include "formats/extended_ids.h"
#include "formats/ids.h"
#include "sig/extended_table.h"

namespace {

struct Family {
  FormatId first;
  std::initializer_list<FormatId> members;  // the extended answers that name a member
};

const Family kFamilies[] = {
    {kFmtMz, {FIID_PE32, FIID_PE32_PLUS, FIID_DOTNET, FIID_DOS_MZ}},
    {kFmtPng, {FIID_APNG}},
    {kFmtPsd, {FIID_PSB}},
};

constexpr const char* kBasis = "refine:family";

}  // namespace

FIRefined FIRefineFamilyMember(const FIRefineInput& input) {
  const Family* family = nullptr;
  for (const Family& f : kFamilies)
    if (f.first == input.first) family = &f;
  if (family == nullptr) return {};
  FIReader* reader = FIReaderCreate(input.handle);
  if (reader == nullptr) return {};
  const uint8_t no_extension[3] = {};
  const FISigContext context{no_extension, input.has_class_id, input.class_id};
  const FIMatch match = FIWalkTable(FIExtendedStrongTable(), reader, context, FIIdOptions{});
  FIReaderDestroy(reader);
  if (match.record == 0 || std::find(family->members.begin(), family->members.end(), match.id) == family->members.end())
    return {};
  return {match.id, 0, kBasis};
}
