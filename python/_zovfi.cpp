// The CPython extension zovfi._zovfi: the one-call C functions, with the GIL
// released while they run. Errors come back as negative errno values; the
// Python layer (zovfi/__init__.py) turns them into OSError subclasses.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <tuple>

#include "zovfi.h"
#include "zovut_formats.h"

namespace py = pybind11;

namespace {

using Answer = std::tuple<int, py::object>;

py::object Text(const char* s) { return s ? py::object(py::str(s)) : py::object(py::none()); }

// (id, name, mime, encoding, label, puid, extensions, basis, inner)
py::tuple AsTuple(const zovfi_result& r) {
  return py::make_tuple(r.id, Text(r.name), Text(r.mime), Text(r.encoding), Text(r.label),
                        Text(r.puid), Text(r.extensions), Text(r.basis), r.inner);
}

Answer Reply(int status, const zovfi_result& r) {
  return {status, status == 0 ? py::object(AsTuple(r)) : py::object(py::none())};
}

Answer IdentifyPath(const py::bytes& path, unsigned flags) {
  const std::string p = path;
  zovfi_result r;
  int status;
  {
    py::gil_scoped_release unlocked;
    status = zovfi_identify_path(p.c_str(), flags, &r);
  }
  return Reply(status, r);
}

Answer IdentifyBuffer(const py::buffer& data, const std::optional<py::bytes>& name, unsigned flags) {
  const py::buffer_info view = data.request();  // held until the call returns
  if (view.ndim > 1 && view.strides.back() != view.itemsize)
    throw py::value_error("the buffer must be contiguous");
  const size_t size = static_cast<size_t>(view.size) * static_cast<size_t>(view.itemsize);
  const std::optional<std::string> n = name ? std::optional<std::string>(*name) : std::nullopt;
  zovfi_result r;
  int status;
  {
    py::gil_scoped_release unlocked;
    status = zovfi_identify_buffer(view.ptr, size, n ? n->c_str() : nullptr, flags, &r);
  }
  return Reply(status, r);
}

Answer IdentifyFd(int fd, unsigned flags) {
  zovfi_result r;
  int status;
  {
    py::gil_scoped_release unlocked;
    status = zovfi_identify_fd(fd, flags, &r);
  }
  return Reply(status, r);
}

#ifdef ZOVFI_HAVE_LOAD_RECORDS
// (status, message): the loader's answer and, when it refused the file, where
// and why.
std::tuple<int, std::string> LoadRecords(const py::bytes& path) {
  const std::string p = path;
  char error[512] = "";
  int status;
  {
    py::gil_scoped_release unlocked;
    status = zovfi_load_records(p.c_str(), error, sizeof error);
  }
  return {status, error};
}
#endif

py::tuple Describe(unsigned id) {
  zovfi_result r;
  zovfi_describe(static_cast<FormatId>(id), &r);
  return AsTuple(r);
}

// The catalogue in ID order: (id, name, mime, extensions, label, puid).
py::list Formats() {
  py::list out;
  for (const UTFormatInfo* f = UTNextFormat(nullptr); f != nullptr; f = UTNextFormat(f))
    out.append(py::make_tuple(f->id, Text(f->name), Text(f->mime), Text(f->extensions),
                              Text(f->label), Text(f->puid)));
  return out;
}

}  // namespace

PYBIND11_MODULE(_zovfi, m) {
  m.doc() = "The zovfi library's one-call functions; use the zovfi package.";
  m.def("identify_path", &IdentifyPath, py::arg("path"), py::arg("flags"));
  m.def("identify_buffer", &IdentifyBuffer, py::arg("data"), py::arg("name"), py::arg("flags"));
  m.def("identify_fd", &IdentifyFd, py::arg("fd"), py::arg("flags"));
  m.def("describe", &Describe, py::arg("id"));
  m.def("formats", &Formats);
#ifdef ZOVFI_HAVE_LOAD_RECORDS
  m.def("load_records", &LoadRecords, py::arg("path"));
#endif
  m.def("strerror", [](int code) { return std::string(zovfi_strerror(code)); });
  m.attr("FLAG_TEXT") = FIFLAG_EXTTEXT;
  m.attr("FLAG_EXTENDED") = FIFLAG_EXTENDED;
  m.attr("FLAG_UNCOMPRESS") = FIFLAG_UNCOMPRESS;
  m.attr("FLAG_SPECIAL") = FIFLAG_SPECIAL;
  m.attr("ID_UNKNOWN") = FIID_UNKNOWN;
  m.attr("ID_TEXT") = FIID_TEXT;
}
