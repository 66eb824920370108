/*
 * Checks the XML and HTML recognisers against tables of short texts, each paired with the format
 * number it must give, or 0 for no match. Each table is used twice: handed straight to its check
 * function, and then run through the walk, so a row added to a table reaches both tests. Two
 * further tests cover a text that suits both formats and a handle that refuses to seek.
 */
#include <gtest/gtest.h>

#include <string>

#include "check_walk.h"

namespace {

// Many rows sit on the edge of a 256-byte budget, so their lengths matter. "<?xml?>" is 7 bytes:
// after 249 more spaces the budget is spent and "<a>" goes unseen, giving 0, while after 248 its
// "<" is byte 256, which is enough for 1150.
const TextCase kXmlCases[] = {
    {"white space, declaration, element", "\r\n <?xml version='1.0'?>\n<doc/>", 1150},
    {"WML doctype", "<?xml version='1.0'?><!DOCTYPE WML PUBLIC 'x'>", 1151},
    {"comment passed over", "<!-- note --> <?xml version='1.0'?> <a>", 1150},
    {"declaration without question mark", "<XML>\n<a>", 1150},
    {"nothing after xml is examined", "<?xmlfoo><a>", 1150},
    {"nothing after the declaration", "<?xml version='1.0'?>", 0},
    {"text after the declaration", "<?xml version='1.0'?>text", 0},
    {"text between tags", "<a>x<?xml?><b>", 0},
    {"leading text", "x<?xml?><b>", 0},
    {"no declaration", "<a><b><c>", 0},
    // A doctype cut off by the budget is still a second tag: plain XML.
    {"unclosed WML doctype", "<?xml?>\n<!doctype wml", 1150},
    {"WML doctype needs the space", "<?xml?><!doctypewml>", 1150},
    // The ">" of the declaration is the 256th byte: nothing is left.
    {"declaration ends the budget", Lay(250, ' ', {{250, "<?xml>"}}) + "<a>", 0},
    {"declaration one byte earlier", Lay(249, ' ', {{249, "<?xml>"}}) + "<a>", 1150},
    {"declaration cut off", "<?xml" + std::string(300, 'a') + "><a>", 0},
    {"white space uses up the budget", std::string(256, ' ') + "<?xml?><a>", 0},
    {"white space after the declaration uses it up", "<?xml?>" + std::string(249, ' ') + "<a>",
     0},
    {"second tag opens on the last byte", "<?xml?>" + std::string(248, ' ') + "<a>", 1150},
    {"empty file", "", 0},
};

TEST(Xml, Cases) { ExpectCheck(FICheckXml, kXmlCases); }

TEST(Xml, ThroughTheWalk) {
  ExpectWalkThrough(1150, kXmlCases);
  // XHTML: the XML record stands before the HTML one.
  WalkResult xhtml = Walk("<?xml version='1.0'?>\n<html>\n<head>");
  EXPECT_EQ(xhtml.first.id, 1150);
  EXPECT_EQ(xhtml.first.check, 1150);
  // Without this, the lines above would also pass if the HTML check had not matched at all, and
  // the order of the records would go untested.
  EXPECT_TRUE(xhtml.CheckAnswers(1101));
}

// These strings must stay above kHtmlCases, which joins them at start-up: objects in one source
// file are initialised in order of definition.
const std::string kWord = "xmlns:w=\"urn:schemas-microsoft-com:office:word\"";
const std::string kExcel = "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"";
const std::string kPowerPoint = "xmlns:p=\"urn:schemas-microsoft-com:office:powerpoint\"";
// Rows pair this with the Excel or PowerPoint declaration and expect the other one's number, so it
// must not decide the result.
const std::string kOffice = "xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

std::string Upper(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

// A declaration counts only if its tag closes within the budget: kExcel followed by 250 spaces
// gives 1101, not 1148.
const TextCase kHtmlCases[] = {
    {"upper case html", "<HTML>", 1101},
    {"html with attributes", "<html lang=en>", 1101},
    {"doctype html with a space", "<!DOCTYPE HTML PUBLIC>", 1101},
    {"doctype html without a space, then the end", "<!doctype html>", 0},
    {"meta, then title", "<meta name=x>\n<title>", 1101},
    {"text after the first tag", "<p>Hello", 0},
    {"htmlx, then the end", "<htmlx>", 0},
    {"head", "<head>", 1101},
    {"title", "<TITLE>", 1101},
    {"pre", "<pre>", 1101},
    {"htmlplus", "<htmlplus>", 1101},
    {"header is not head", "<header>", 0},
    {"comment", "<!-- x -->", 1101},
    {"several tags first", "<a> <b>\r\n<c>\t<html>", 1101},
    {"excel among other declarations",
     "<html " + kOffice + "\n" + kExcel + " xmlns=\"http://www.w3.org/TR/REC-html40\">", 1148},
    {"word after a line feed", "<html\n" + kWord + ">", 1147},
    {"powerpoint", "<html " + kOffice + " " + kPowerPoint + ">", 1149},
    {"word is looked for before excel", "<html " + kExcel + " " + kWord + ">", 1147},
    {"upper-case declaration", "<HTML " + Upper(kExcel) + ">", 1148},
    {"long html tag without a declaration", "<html " + std::string(60, 'a') + ">", 1101},
    {"declaration cut off by the budget", "<html " + kExcel + std::string(250, ' ') + ">", 1101},
    {"cut-off comment", "<!--" + std::string(300, 'x'), 1101},
    {"cut-off html and space", "<html " + std::string(300, 'x'), 1101},
    {"cut-off html and line feed", "<html\n" + std::string(300, 'x'), 0},
    {"cut-off other tag", "<body" + std::string(300, 'x'), 0},
    {"white space uses up the budget", std::string(260, ' ') + "<html>", 0},
    {"tags use up the budget", std::string(64, ' ') + [] {
       std::string s;
       // 64 tags of 3 bytes make 192, and with the 64 spaces before them 256, so "<html>" starts
       // just past the budget.
       for (int i = 0; i < 64; ++i) s += "<a>";
       return s;
     }() + "<html>", 0},
    {"empty file", "", 0},
};

TEST(Html, Cases) { ExpectCheck(FICheckHtml, kHtmlCases); }

TEST(Html, ThroughTheWalk) { ExpectWalkThrough(1101, kHtmlCases); }

TEST(Markup, RefusedSeekGivesNothing) {
  // The text would satisfy either check if it could be read, so 0 can only come from the refused
  // seek.
  for (FICheckFn check : {FICheckXml, FICheckHtml}) {
    EXPECT_EQ(RunCheckRefusing(check, "<?xml?>\n<html>", &FakeHandle::refuse_seek), 0);
  }
}

}  // namespace
