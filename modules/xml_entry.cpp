// The XML module (libxml2): the XML vocabulary refiner, and the vocabulary
// of bytes in memory for the kinds of text.
#include "modules/host.h"
#include "refine/xml_vocabulary.h"

namespace {

FormatId XmlVocabularyOf(const uint8_t* bytes, size_t size) { return FIXmlVocabularyOf({bytes, size}); }

}  // namespace

extern const UTContainers kUTModuleTable{
    .abi = kUTContainersAbi,
    .version = ZOVFI_VERSION,
    .refine_xml_vocabulary = FIRefineXmlVocabulary,
    .xml_vocabulary_of = XmlVocabularyOf,
};

