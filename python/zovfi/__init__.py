"""Tells a file's format from its contents.

    >>> import zovfi
    >>> zovfi.from_file("photo.png")
    'PNG image'
    >>> zovfi.from_buffer(b"%PDF-1.7\\n", mime=True)
    'application/pdf'
    >>> zovfi.identify("photo.png").basis
    'builtin:195'

Every call identifies with the extended table and the text test unless told
otherwise (``extended=False``, ``text=False``), as the command-line tool does.
Identification releases the GIL, so threads identify side by side; every call
is re-entrant and the library keeps no state between calls. A file that
cannot be read raises the matching OSError subclass (FileNotFoundError,
PermissionError, IsADirectoryError; OSError with errno EINVAL for a FIFO,
socket or device unless ``special=True``).
"""

from __future__ import annotations

import dataclasses
import errno as _errno
import os
import stat
from typing import Any, List, Optional, Tuple, Union

from . import _zovfi

__all__ = [
    "Result",
    "Format",
    "from_file",
    "from_buffer",
    "identify",
    "formats",
    "load_records",
    "flags_for",
    "describe",
    "as_json",
]

ID_UNKNOWN = _zovfi.ID_UNKNOWN
ID_TEXT = _zovfi.ID_TEXT


@dataclasses.dataclass(frozen=True)
class Result:
    """One identification. Strings come from the library's catalogue."""

    id: int
    name: Optional[str]
    mime: Optional[str]
    encoding: Optional[str]  # text answers: "us-ascii", "utf-8", ...
    label: Optional[str]  # stable key, or None
    puid: Optional[str]  # PRONOM identifier, or None
    extensions: Tuple[str, ...]  # usual file-name extensions, lower case
    basis: str  # what answered: "builtin:195", "refine:zip", "text" or "none"
    inner: int = 0  # with uncompress=True: what compressed data holds, else 0


@dataclasses.dataclass(frozen=True)
class Format:
    """One entry of the catalogue."""

    id: int
    name: Optional[str]
    mime: Optional[str]
    extensions: Tuple[str, ...]
    label: Optional[str]
    puid: Optional[str]


def _extensions(text: Optional[str]) -> Tuple[str, ...]:
    return tuple(e for e in (text or "").split("/") if e)


def _result(raw: tuple) -> Result:
    id_, name, mime, encoding, label, puid, extensions, basis, inner = raw
    return Result(id_, name, mime, encoding, label, puid, _extensions(extensions), basis, inner)


def flags_for(text: bool = True, extended: bool = True, uncompress: bool = False,
              special: bool = False) -> int:
    """The library's flag bits for the keyword arguments every call takes."""
    flags = 0
    if text:
        flags |= _zovfi.FLAG_TEXT
    if extended:
        flags |= _zovfi.FLAG_EXTENDED
    if uncompress:
        flags |= _zovfi.FLAG_UNCOMPRESS
    if special:
        flags |= _zovfi.FLAG_SPECIAL
    return flags


def _raise(status: int, filename: Any = None) -> None:
    code = -status
    # OSError picks its subclass from the code: ENOENT gives FileNotFoundError.
    raise OSError(code, os.strerror(code), filename)


def _from_path(path: Union[str, bytes, os.PathLike], flags: int) -> Result:
    status, raw = _zovfi.identify_path(os.fsencode(path), flags)
    if status != 0:
        _raise(status, os.fspath(path))
    return _result(raw)


def _from_bytes(data: Any, name: Optional[Union[str, bytes]], flags: int) -> Result:
    encoded = os.fsencode(name) if name is not None else None
    status, raw = _zovfi.identify_buffer(data, encoded, flags)
    if status != 0:
        _raise(status)
    return _result(raw)


def _from_fd(fd: int, flags: int, filename: Any = None) -> Result:
    status, raw = _zovfi.identify_fd(fd, flags)
    if status != 0:
        _raise(status, filename)
    return _result(raw)


def identify(what: Any, *, name: Optional[Union[str, bytes]] = None, **flags: bool) -> Result:
    """Identifies a path (str, bytes path or os.PathLike), a bytes-like
    object or an open binary file object.

    bytes are taken as contents, not as a path: pass a bytes path through
    os.fsdecode or pathlib. A file object with a descriptor of a regular file
    is identified whole, from its start, without moving it; any other file
    object is read from its position to its end. name names contents as a
    file name would. Keyword flags: text, extended, uncompress, special.
    """
    bits = flags_for(**flags)
    if isinstance(what, (str, os.PathLike)):
        return _from_path(what, bits)
    if isinstance(what, (bytes, bytearray, memoryview)):
        return _from_bytes(what, name, bits)
    if hasattr(what, "read"):
        fileno = getattr(what, "fileno", None)
        fd = None
        if fileno is not None:
            try:
                fd = fileno()
            except (OSError, ValueError):  # io.BytesIO and friends have none
                fd = None
        if fd is not None and stat.S_ISREG(os.fstat(fd).st_mode):
            return _from_fd(fd, bits, getattr(what, "name", None))
        data = what.read()
        if not isinstance(data, (bytes, bytearray, memoryview)):
            raise TypeError("identify() needs a binary file object")
        if name is None:
            given = getattr(what, "name", None)
            name = given if isinstance(given, (str, bytes)) else None
        return _from_bytes(data, name, bits)
    if isinstance(what, int) and not isinstance(what, bool):
        return _from_fd(what, bits)
    raise TypeError(f"identify() takes a path, bytes or a file object, not {type(what).__name__}")


def _answer(result: Result, mime: bool) -> str:
    # As the command-line tool prints it.
    if mime:
        return result.mime or "application/octet-stream"
    return result.name if result.name is not None else f"format {result.id}"


def from_file(path: Union[str, bytes, os.PathLike], mime: bool = False, **flags: bool) -> str:
    """The name of the file's format, or its MIME type with mime=True."""
    return _answer(_from_path(path, flags_for(**flags)), mime)


def from_buffer(data: Any, mime: bool = False, **flags: bool) -> str:
    """The name of the format of a bytes-like object, or its MIME type."""
    return _answer(_from_bytes(data, None, flags_for(**flags)), mime)


def as_json(path: Any, result: Optional[Result] = None,
            error: Optional[OSError] = None) -> dict:
    """One path's answer with the fields of the command-line tool's JSON
    line (all but size): path, id, name, mime, label, puid, extensions,
    basis, encoding, each left out where it has no value as the tool leaves
    it out; or path, error and errno (its symbolic name) when the path could
    not be read."""
    out: dict = {"path": os.fsdecode(path)}
    if error is not None:
        out["error"] = error.strerror or str(error)
        out["errno"] = _errno.errorcode.get(error.errno or 0, str(error.errno))
        return out
    assert result is not None
    fields = dict(id=result.id, name=_answer(result, False), mime=_answer(result, True),
                  label=result.label, puid=result.puid, extensions=list(result.extensions),
                  basis=result.basis, encoding=result.encoding)
    out.update((k, v) for k, v in fields.items() if v is not None)
    return out


def describe(id_: int) -> Result:
    """The catalogue entry of a format ID as a Result (basis "none")."""
    return _result(_zovfi.describe(id_))


def formats() -> List[Format]:
    """The catalogue, in ID order."""
    return [Format(id_, name, mime, _extensions(extensions), label, puid)
            for id_, name, mime, extensions, label, puid in _zovfi.formats()]


def load_records(path: Union[str, bytes, os.PathLike]) -> None:
    """Loads a file of the user's signature records into the library, where
    they stay for the life of the process and answer with extended=True.
    A malformed file raises ValueError ("FILE:LINE:COLUMN: reason") and
    loads nothing; one that cannot be read raises the matching OSError."""
    loader = getattr(_zovfi, "load_records", None)
    if loader is None:
        raise NotImplementedError(
            "zovfi.load_records: this build of the library has no record loader "
            "(zovfi_load_records); records cannot be loaded from Python until it does")
    status, message = loader(os.fsencode(path))
    if status == 0:
        return
    if status == -_errno.EINVAL and message:
        raise ValueError(message)
    _raise(status, os.fspath(path))


def __getattr__(attr: str) -> Any:
    # zovfi.dask needs dask; it is imported on first use only.
    if attr == "dask":
        import importlib
        return importlib.import_module(".dask", __name__)
    raise AttributeError(f"module 'zovfi' has no attribute {attr!r}")

