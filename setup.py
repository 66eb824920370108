"""Builds the zovfi package's extension with the project's CMake build: the
metadata is in pyproject.toml. Needs cmake, a C++20 compiler, pybind11's
headers and libgsf's development files, as the CMake build does."""

import os
import pathlib
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DZOVFI_TESTS=OFF", "-DZOVFI_PYTHON=ON",
                        f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "zovfi_python",
                        "-j", str(os.cpu_count() or 1)], check=True)
        built = build / "python" / "zovfi" / target.name
        target.parent.mkdir(parents=True, exist_ok=True)
        self.copy_file(str(built), str(target))


setup(ext_modules=[Extension("zovfi._zovfi", sources=[])], cmdclass={"build_ext": CMakeBuild})
