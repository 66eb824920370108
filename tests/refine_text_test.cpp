// Kinds of text, the JSON prefix scanner and text encodings, on inline cases
// that the fixtures do not cover: the markers each kind needs, and near
// misses that must say nothing.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "formats/container_ids.h"
#include "refine/byte_search.h"
#include "refine/json_prefix.h"
#include "refine/text_encoding.h"
#include "refine/text_kind.h"
#include "zovfi.h"
#include "zovut.h"

namespace {

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The searches by first and last byte and by one byte of the needle against
// a plain search: needles at every offset of texts of every length around
// their 16-, 64- and 128-byte steps, found, cut by the end, and missing by
// their last byte.
TEST(TextKinds, SubstringSearchFindsWhatAPlainSearchFinds) {
  std::mt19937 random(7);
  for (size_t length = 0; length < 280; length += length < 140 ? 1 : 3) {
    std::string hay(length, 'a');
    for (char& c : hay) c = "ab.\n"[random() % 4];
    for (size_t n : {1, 2, 3, 5, 17}) {
      if (n > length + 1) continue;
      for (size_t at = 0; at + n <= length + 1; ++at) {
        const std::string needle = at + n <= length ? hay.substr(at, n) : hay.substr(at) + "x";
        const std::string missing = needle.substr(0, n - 1) + "z";
        for (const std::string& s : {needle, missing}) {
          const bool found = hay.find(s) != std::string::npos;
          EXPECT_EQ(FIContainsBytes(hay, s), found) << hay << " / " << s;
          for (size_t pivot : {size_t{0}, n / 2, n - 1})
            EXPECT_EQ(FIContainsBytesBy(hay, s, pivot), found) << hay << " / " << s << " at " << pivot;
        }
      }
    }
  }
  EXPECT_TRUE(FIContainsBytes("", ""));
  EXPECT_FALSE(FIContainsBytes("ab", "abc"));
  EXPECT_TRUE(FIContainsBytesBy("", "", 0));
  EXPECT_FALSE(FIContainsBytesBy("ab", "abc", 1));
}

TEST(TextKinds, MarkersNameTheKind) {
  const struct {
    const char* text;
    FormatId id;
  } cases[] = {
      {"#!/usr/bin/env bash\necho\n", fiid::kBashScript},
      {"#!/usr/bin/env -u HOME python3.11 -O\nprint()\n", fiid::kPythonScript},
      {"#! /bin/zsh\n", fiid::kZshScript},
      {"#!/usr/bin/ruby -w\n", fiid::kRubyScript},
      {"#!/usr/bin/env node\n", fiid::kNodeScript},
      {"#!/usr/bin/awk -f\n{ print }\n", fiid::kAwkScript},
      {"#!/usr/bin/tclsh8.6\n", fiid::kTclScript},
      {"#!/usr/bin/php\n<?php\n", fiid::kPhpScript},
      {"#!/usr/bin/env lua5.4\n", fiid::kLuaScript},
      {"[1, 2, {\"a\": null}]\n", fiid::kJson},
      {"-----BEGIN CERTIFICATE REQUEST-----\nMIIB\n-----END CERTIFICATE REQUEST-----\n", fiid::kPemRequest},
      {"Certificate:\n    Data: x\n-----BEGIN CERTIFICATE-----\nMIIB\n", fiid::kPemCertificate},
      {"-----BEGIN PUBLIC KEY-----\nMIIB\n", fiid::kPemPublicKey},
      {"BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nEND:VEVENT\nEND:VCALENDAR\n", fiid::kVCalendar},
      {"BEGIN:VNOTE\nVERSION:1.1\nBODY:x\nEND:VNOTE\n", fiid::kVNote},
      {"Return-Path: <a@b>\nReceived: from x\n\tby y\nSubject: s\n\nbody\n", fiid::kMailMessage},
      {"=ybegin line=128 size=3 name=a.bin\nxyz\n=yend size=3\n", fiid::kYenc},
      {"begin 644 a\nh++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\nend\n", fiid::kXxencode},
      {"\\input texinfo\n@setfilename a.info\n", fiid::kTexinfo},
      {"% comment\n\\documentclass{article}\n", fiid::kLatex},
      {".TL\nTitle\n.AU\nAuthor\n.PP\nText.\n", fiid::kTroff},
      {"package main\n\nimport \"fmt\"\n\nfunc main() { fmt.Println() }\n", fiid::kGoSource},
      {"package org.example;\n\nimport java.util.List;\n\npublic class A {}\n", fiid::kJavaSource},
      {"use std::io;\n\nfn main() {\n    let x = 1;\n}\n", fiid::kRustSource},
      {"'use strict';\n\nconst a = 1;\n", fiid::kJavaScript},
      {"# Title\n\nSee [the site](https://example.org).\n", fiid::kMarkdown},
      {"a\tb\tc\n1\t2\t3\n4\t5\t6\n7\t8\t9\n", fiid::kTsv},
      {"a;b\n1;2\n3;4\n5;6\n", fiid::kCsv},
      {"Index: a\n--- a\n+++ b\n@@ -1 +1 @@\n-x\n+y\n", fiid::kDiff},
      {"#include <boost/any.hpp>\n\nboost::any a;\n", fiid::kCppSource},
      {"#include <vector>\n", fiid::kCppSource},
      {"#include \"config.h\"\n#include <stdlib.h>\n\n/* id OBJECT IDENTIFIER ::= { 1 } */\nstatic int f(void);\n",
       fiid::kCSource},
      {"# Modules\n\n```js\nmodule.exports = f;\n```\n", fiid::kMarkdown},
      {"prog: main.o util.o\n\tcc -o $@ $^\n", fiid::kMakefile},
      {"CFLAGS += -O2\n\nall:\n\tcc hello.c\n", fiid::kMakefile},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(FITextKindOf(Bytes(text), true), c.id) << text;
  }
}

TEST(TextKinds, WeakOrBrokenMarkersSayNothing) {
  const char* cases[] = {
      "Plain words, with a comma.\nAnother line, and another, here.\nNo table.\nAt all.\n",
      "#!/usr/bin/unknown-interpreter\n",
      "{\"a\": 1,}\n",                   // a trailing comma
      "{\"a\": 1}\n{\"b\": 2} trailing\n",  // not one value a line
      "1, 2\n3, 4\n",                     // too few lines for a table
      "a,b\n1,2,3\n4,5\n6,7\n",           // fields that do not agree
      "# Heading only\n\nSome text.\n",  // Markdown needs more than a heading
      "From: someone\nnot a header line\n",
      "We #include <stdio.h> in prose.\n",
      "begin 644 a\nnot encoded\n",
      "BEGIN:VCALENDAR\nEND:VCALENDAR\n",  // no version
      "<!doctype refentry PUBLIC \"-//OASIS//DTD DocBook V4.1//EN\">\n<!-- manpage.1: manpage.sgml\n\tdocbook-to-man $< > $@\n-->\n",
      "WEB SITE:\n\thttp://example.org/\n\nMAIL:\n\tlist@example.org\n\nRun $(command) to see.\n",
  };
  for (const char* text : cases) EXPECT_EQ(FITextKindOf(Bytes(text), true), 0) << text;
}

TEST(JsonPrefix, StrictGrammarAndACutOnlyWhereTheFileGoesOn) {
  const struct {
    const char* text;
    bool whole;
    FIJsonVerdict verdict;
  } cases[] = {
      {"{}", true, FIJsonVerdict::kComplete},
      {"\xEF\xBB\xBF[true, false, null, -0.5e+3, \"\\u00e9\\n\"]\n", true, FIJsonVerdict::kComplete},
      {"{\"a\": [1, 2, {\"b\": \"c", false, FIJsonVerdict::kTruncated},
      {"{\"a\": [1, 2, {\"b\": \"c", true, FIJsonVerdict::kInvalid},
      {"{\"a\":1}\n{\"a\":2}\n", true, FIJsonVerdict::kLines},
      {"{\"a\":1}\n{\"a\":", false, FIJsonVerdict::kLines},
      {"{\"a\":1} {\"a\":2}", true, FIJsonVerdict::kInvalid},
      {"\"just a string\"", true, FIJsonVerdict::kInvalid},
      {"{'a': 1}", true, FIJsonVerdict::kInvalid},
      {"[01]", true, FIJsonVerdict::kInvalid},
      {"[1.]", true, FIJsonVerdict::kInvalid},
      {"[\"\\x\"]", true, FIJsonVerdict::kInvalid},
      {"[\"tab\tinside\"]", true, FIJsonVerdict::kInvalid},
      {"[tru]", true, FIJsonVerdict::kInvalid},
      {"", true, FIJsonVerdict::kInvalid},
  };
  for (const auto& c : cases) EXPECT_EQ(FIScanJson(Bytes(c.text), c.whole), c.verdict) << c.text;
  // Nesting deeper than the bound is refused, not followed.
  const std::string deep = std::string(kFIJsonMaxDepth + 1, '[') + std::string(kFIJsonMaxDepth + 1, ']');
  EXPECT_EQ(FIScanJson(Bytes(deep), true), FIJsonVerdict::kInvalid);
  const std::string fits = std::string(kFIJsonMaxDepth, '[') + std::string(kFIJsonMaxDepth, ']');
  EXPECT_EQ(FIScanJson(Bytes(fits), true), FIJsonVerdict::kComplete);
}

TEST(TextEncoding, MarksPatternsAndByteRanges) {
  const struct {
    std::string bytes;
    bool whole;
    const char* encoding;
  } cases[] = {
      {"plain", true, "us-ascii"},
      {"caf\xC3\xA9", true, "utf-8"},
      {"\xEF\xBB\xBFx", true, "utf-8"},
      {std::string("\xFF\xFEx\0y\0", 6), true, "utf-16le"},
      {std::string("\xFE\xFF\0x\0y", 6), true, "utf-16be"},
      {std::string("x\0y\0z\0w\0", 8), true, "utf-16le"},
      {std::string("\0x\0y\0z\0w", 8), true, "utf-16be"},
      {std::string("\xFF\xFE\0\0x\0\0\0", 8), true, "utf-32le"},
      {std::string("\0\0\xFE\xFF\0\0\0x", 8), true, "utf-32be"},
      {std::string("x\0\0\0y\0\0\0", 8), true, "utf-32le"},
      {"caf\xE9", true, "iso-8859-1"},
      {"caf\x85", true, "unknown-8bit"},
      // A sequence cut by the prefix is UTF-8; cut by the file's end it is not.
      {"caf\xC3", false, "utf-8"},
      {"caf\xC3", true, "iso-8859-1"},
      // Overlong forms and surrogates are not UTF-8.
      {"\xC0\xAF", true, "iso-8859-1"},
      {"\xED\xA0\x80", true, "unknown-8bit"},  // 0x80 is a C1 control in Latin-1
      {std::string("bin\0ary\x01\x02", 9), true, nullptr},
  };
  for (const auto& c : cases) {
    const char* got = FIEncodingOf(Bytes(c.bytes), c.whole);
    if (c.encoding == nullptr) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr) << c.encoding;
      EXPECT_STREQ(got, c.encoding);
    }
  }
}

// An identification's encoding is what the encoding's bytes (the first
// kFIEncodingBytes) give, also where the walk learned how far they are plain
// text: a byte just inside them decides, one past them does not.
// Every byte value, in a 32-byte block and in the bytes after the blocks,
// in text that holds a high byte elsewhere: only control bytes other than
// tab, LF, FF and CR, and DEL, refuse it; without the high byte it is refused.
TEST(TextEncoding, TextWithHighBytesRefusesStrayControlBytes) {
  const std::string text = std::string(40, 'a') + "\xC3\xA9" + std::string(30, 'a');
  EXPECT_TRUE(FIIsTextWithHighBytes(Bytes(text)));
  EXPECT_FALSE(FIIsTextWithHighBytes(Bytes(std::string(72, 'a'))));
  for (int c = 0; c < 256; ++c) {
    const bool stray = (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || c == 0x7F;
    for (size_t at : {size_t{5}, size_t{70}}) {
      std::string s = text;
      s[at] = static_cast<char>(c);
      EXPECT_EQ(FIIsTextWithHighBytes(Bytes(s)), !stray) << c << " at " << at;
    }
  }
}

TEST(TextEncoding, IdentificationsGiveThePrefixsEncoding) {
  std::string prose;
  while (prose.size() < 6000) prose += "The quick brown fox jumps over the lazy dog.\n";
  const auto plain = [&](size_t n) { return prose.substr(0, n); };
  const struct {
    const char* what;
    std::string bytes;
    const char* encoding;
  } cases[] = {
      {"short plain text", plain(100), "us-ascii"},
      {"plain text past the encoding's bytes", plain(6000), "us-ascii"},
      {"a Latin-1 byte the encoding's last", plain(kFIEncodingBytes - 1) + "\xA9" + plain(100), "iso-8859-1"},
      {"a Latin-1 byte just past the encoding's bytes", plain(kFIEncodingBytes) + "\xA9" + plain(100), "us-ascii"},
      {"UTF-8 amid plain text", plain(3000) + "caf\xC3\xA9\n" + plain(1500), "utf-8"},
      {"UTF-8 the last of a short file", plain(200) + "\xC3\xA9", "utf-8"},
  };
  for (const auto& c : cases) {
    zovfi_result r{};
    ASSERT_EQ(zovfi_identify_buffer(c.bytes.data(), c.bytes.size(), "sample", FIFLAG_EXTENDED | FIFLAG_EXTTEXT, &r), 0);
    EXPECT_EQ(r.id, FIID_TEXT) << c.what;
    ASSERT_NE(r.encoding, nullptr) << c.what;
    EXPECT_STREQ(r.encoding, c.encoding) << c.what;
    const size_t prefix = std::min(c.bytes.size(), kFIEncodingBytes);
    EXPECT_STREQ(r.encoding, FIEncodingOf(Bytes(c.bytes.substr(0, prefix)), prefix == c.bytes.size())) << c.what;
  }
}

TEST(PostScriptKinds, FirstLineAndDscComments) {
  const struct {
    const char* text;
    FormatId id;
  } cases[] = {
      {"%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1 1\n", fiid::kEps},
      {"%!PS-AdobeFont-1.0: Fixture 001.000\n", fiid::kType1Font},
      {"%!PS-Adobe-3.0 Resource-Font\n/FontType 3 def\n", fiid::kType3Font},
      {"%!PS-TrueTypeFont-1.0-1.0\n/FontType 42 def\n", fiid::kType42Font},
      {"%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n", fiid::kIllustrator},
      {"%!PS-Adobe-2.0\n", fiid::kPostScript2},
      {"%!PS-Adobe-1.0\n", fiid::kPostScript1},
      {"%!\n", 0},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    IOMemorySpec spec{text.data(), static_cast<uint32_t>(text.size()), nullptr};
    IOHandle* handle = nullptr;
    ASSERT_EQ(IOOpen(&handle, IOSPEC_MEMORY, &spec, 1), 0);
    const FIRefineInput input{handle, fiid::kPostScript, FIFLAG_EXTENDED, false, nullptr};
    EXPECT_EQ(FIRefinePostScript(input).id, c.id) << text;
    handle->close(handle);
  }
}

}  // namespace
