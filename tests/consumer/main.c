/* Uses the installed library: identifies memory blocks and drives the
 * process-wide option set. Exits 0 when every answer is the expected one. */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <zovfi.h>

static int failures = 0;

static void expect(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "consumer: %s\n", what);
    ++failures;
  }
}

int main(void) {
  static const char text[] = "zq zq zq zq zq zq zq zq zq zq zq zq\n";
  IOMemorySpec spec = {text, (uint32_t)strlen(text), "notes"};
  FormatId id = 0;

  expect(FIIdFile(IOSPEC_MEMORY, &spec, FIFLAG_EXTTEXT, &id) == 0, "identifying a block failed");
  expect(id == FIID_TEXT, "text with the text test asked for is not text");
  expect(FIIdFile(IOSPEC_MEMORY, &spec, 0, &id) == 0 && id == FIID_UNKNOWN,
         "text without the text test is not unknown");

  UTOptionSet* set = UTCreateOptionSet();
  uint32_t on = 1;
  expect(set != NULL && UTSetOption(set, FIOPT_IDFLAGS, &on, 4) == 0, "setting the option failed");
  UTSetGlobalOptionSet(set);
  expect(FIIdFile(IOSPEC_MEMORY, &spec, 0, &id) == 0 && id == FIID_TEXT,
         "the global option does not ask for the text test");
  UTSetGlobalOptionSet(NULL);
  UTDestroyOptionSet(set);

  IOMemorySpec bad = {NULL, 10, NULL};
  id = 7;
  expect(FIIdFile(IOSPEC_MEMORY, &bad, 0, &id) == -1 && id == 0, "a bad block was not refused");

  /* The one-call functions: a block, a path, a descriptor and their errors. */
  zovfi_result r;
  static const unsigned char png[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  expect(zovfi_identify_buffer(png, sizeof png, NULL, FIFLAG_EXTENDED | FIFLAG_EXTTEXT, &r) == 0 &&
             r.id == 1574 && r.mime != NULL && strcmp(r.mime, "image/png") == 0,
         "a PNG block is not a PNG image");
  /* The XML refiner lives in its container module, found beside the
   * installed libzovut wherever the prefix went. */
  static const char svg[] = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n";
  expect(zovfi_identify_buffer(svg, strlen(svg), "a.svg", FIFLAG_EXTENDED | FIFLAG_EXTTEXT, &r) == 0 &&
             r.mime != NULL && strcmp(r.mime, "image/svg+xml") == 0,
         "an SVG block is not an SVG image: the XML module was not loaded");
  expect(zovfi_identify_path("/", 0, &r) == -EISDIR && errno == EISDIR, "a directory is not EISDIR");
  expect(zovfi_identify_path("/dev/null", 0, &r) == -EINVAL, "a device was not refused");
  expect(zovfi_identify_path("/nonexistent/zovfi", 0, &r) == -ENOENT, "a missing path is not ENOENT");
  expect(strcmp(zovfi_strerror(-ENOENT), "No such file or directory") == 0, "zovfi_strerror");
  FILE* f = tmpfile();
  expect(f != NULL && fwrite(text, 1, strlen(text), f) == strlen(text) && fflush(f) == 0,
         "writing a scratch file failed");
  if (f != NULL) {
    expect(zovfi_identify_fd(fileno(f), FIFLAG_EXTTEXT, &r) == 0 && r.id == FIID_TEXT,
           "a text file by descriptor is not text");
    fclose(f);
  }

  if (failures == 0) printf("consumer: ok\n");
  return failures == 0 ? 0 : 1;
}
