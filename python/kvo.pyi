# SPDX-License-Identifier: MIT
# The types of the module kvo, for editors and type checkers (it is a compiled module): angles in
# radians unless the name ends in _deg. Installed beside the module.
import os
from typing import Any, Literal, Sequence, overload

import numpy as _np
import numpy.typing as _npt

__all__ = ["forward", "tool", "frames", "manipulability", "joints", "singular", "workspace",
           "inverse", "reachable", "jog", "inverse_all", "explain", "replay", "picture", "movie",
           "Picture", "Movie", "view", "View", "TOOL_FRAME"]

_Array = _npt.NDArray[_np.float64]
_Codes = _npt.NDArray[_np.int32]
_Values = _npt.ArrayLike  # numbers: a list, a tuple, an ndarray
_Frame = _npt.ArrayLike  # a 4x4 frame, or an array of them (..., 4, 4)
_DType = _npt.DTypeLike  # numpy.float64 or numpy.float32: results computed in double

__version__: str
build_id: str
TOOL_FRAME: _Array

@overload
def forward(q: _Values, jacobian: Literal["flange", "base", True] = "flange", *,
            positions: bool = False, dtype: _DType | None = None,
            out: tuple[_Array, _Array] | None = None,
            workers: int | None = None) -> tuple[_Array, _Array]: ...
@overload
def forward(q: _Values, jacobian: Literal[False], *, positions: bool = False,
            dtype: _DType | None = None, out: _Array | None = None,
            workers: int | None = None) -> _Array: ...
def tool(q: _Values, *, dtype: _DType | None = None, out: _Array | None = None,
         workers: int | None = None) -> _Array: ...
def frames(q: _Values, *, dtype: _DType | None = None, out: _Array | None = None,
           workers: int | None = None) -> _Array: ...
def manipulability(q: _Values, kind: Literal["yoshikawa", "condition", "sigma_min"] = "yoshikawa",
                   rows: Literal["all", "linear"] = "all", *, dtype: _DType | None = None,
                   out: _Array | None = None, workers: int | None = None) -> _Array: ...
def joints(axe_deg: _Values) -> _Array: ...
def singular(q: _Values, *, workers: int | None = None) -> dict[str, _Array]:
    """sigma (..., 6), condition (...), manipulability (...), distances (..., 3), lost (..., 6)."""
def workspace(q: _Values, lo: _Values, cell: float, shape: tuple[int, int, int],
              rows: Literal["all", "linear"] = "all", *, dtype: _DType | None = None,
              workers: int | None = None) -> _Array:
    """The best manipulability of the poses whose tool point is in each cell; NaN where none."""
class InverseResult(tuple[Any, ...]):
    """(q, code), and why by name: reason, 'reached', 'budget', 'singular' or 'unreachable'."""
    @property
    def q(self) -> _Array: ...
    @property
    def code(self) -> int | _Codes: ...
    @property
    def reason(self) -> str | _npt.NDArray[_np.str_]: ...

class JogResult(tuple[Any, ...]):
    """(axe_deg, oki), and why by name: reason, inverse's or 'cap' (dql_deg stopped it)."""
    @property
    def axe_deg(self) -> _Array: ...
    @property
    def oki(self) -> int: ...
    @property
    def reason(self) -> str: ...

class Solutions(tuple[Any, ...]):
    """(solutions, count, flags), and verdict, miss and free by name."""
    @property
    def solutions(self) -> _Array: ...
    @property
    def count(self) -> int | _Codes: ...
    @property
    def flags(self) -> _npt.NDArray[_np.bool_]: ...
    @property
    def verdict(self) -> str | _npt.NDArray[_np.str_]: ...
    @property
    def miss(self) -> float | _Array: ...
    @property
    def free(self) -> _Codes: ...

def inverse(target: _Frame, q0: _Values, max_iter: int = 1000, tol_ori: float = 0.0005,
            tol_pos: float = 0.0005, max_ori_step: float = 0.2, max_pos_step: float = 0.2,
            dq_max: float | _Values = 0.2, *, frame: Literal["flange", "tool"] = "flange",
            workers: int | None = None,
            method: Literal["newton", "closed"] = "newton") -> InverseResult:
    """One target (4, 4): (q, code); targets (..., 4, 4): (q (..., 6), codes (...))."""
def reachable(targets: _Frame, starts: _Values, max_iter: int = 1000, *,
              frame: Literal["flange", "tool"] = "flange",
              workers: int | None = None) -> tuple[_npt.NDArray[_np.int8], _Array,
                                                   _npt.NDArray[_np.int32]]: ...
def jog(axe_deg: _Values, key: str, dql_deg: float = 10.0, *,
        dql: float | None = None) -> JogResult: ...
def inverse_all(target: _Frame, *, frame: Literal["flange", "tool"] = "flange",
                workers: int | None = None) -> Solutions:
    """One target (4, 4): solutions (8, 6); targets (..., 4, 4): (..., 8, 6)."""
def explain(axe_deg: _Values) -> dict[str, Any]: ...
@overload
def replay(keys: str | Sequence[str] | None = None, start_deg: _Values | None = None,
           dql_deg: float | None = None, trace: Literal[False] = False, *,
           link: str | None = None, start: _Values | None = None,
           dql: float | None = None) -> dict[str, Any]: ...
@overload
def replay(keys: str | Sequence[str] | None = None, start_deg: _Values | None = None,
           dql_deg: float | None = None, *, trace: Literal[True], link: str | None = None,
           start: _Values | None = None, dql: float | None = None) -> list[dict[str, Any]]: ...

class Picture(_np.ndarray[Any, _np.dtype[_np.uint8]]):
    """A frame of the viewer: an (H, W, 3) uint8 array, RGB, top row first ((H, W, 4), RGBA,
    with background='none')."""
    def _repr_png_(self) -> bytes | None: ...

_View = Literal["front", "back", "right", "left", "above", "below", "perspective"]
_Overlay = Literal["all", "none", "joints", "tool"]

def picture(keys: str | Sequence[str] | _Values | None = None, start_deg: _Values | None = None,
            dql_deg: float | None = None, window: Literal["main", "help"] = "main",
            size: tuple[int, int] | None = None, *, ghosts: _Values | None = None,
            trace: bool = False, link: str | None = None, start: _Values | None = None,
            dql: float | None = None, q: _Values | None = None,
            camera_deg: _Values | None = None, light_deg: _Values | None = None,
            view: _View | None = None, fit: bool = False, scale: int = 1,
            overlay: _Overlay = "all", background: str | None = None,
            ellipsoid: Literal["velocity", "force"] | None = None, singular: bool = False,
            axes: bool = False, solutions: _Frame | None = None) -> Picture: ...
class Movie:
    """An animation kept in memory (movie(None, ...)): shown by a notebook, written by save."""
    data: bytes
    format: Literal["gif", "mp4", "webm", "webp"]
    width: int
    height: int
    frames: int
    delay_ms: int
    def _repr_html_(self) -> str: ...
    def save(self, path: str | os.PathLike[str] | bytes) -> None: ...

_Format = Literal["gif", "mp4", "webm", "webp"]

@overload
def movie(path: None, *, keys: str | Sequence[str] | None = None,
          delay_ms: float = 100, start_deg: _Values | None = None,
          dql_deg: float | None = None, size: tuple[int, int] | None = None,
          format: _Format | None = None, ghosts: _Values | None = None, trace: bool = False,
          start: _Values | None = None, dql: float | None = None, q: _Values | None = None,
          poses_deg: _Values | None = None, camera_deg: _Values | None = None,
          light_deg: _Values | None = None, view: _View | None = None, fit: bool = False,
          scale: int = 1, overlay: _Overlay = "all", background: str | None = None,
          ellipsoid: Literal["velocity", "force"] | None = None, singular: bool = False,
          axes: bool = False) -> Movie: ...
@overload
def movie(path: str | os.PathLike[str] | bytes, *, keys: str | Sequence[str] | None = None,
          delay_ms: float = 100, start_deg: _Values | None = None,
          dql_deg: float | None = None, size: tuple[int, int] | None = None,
          format: _Format | None = None, ghosts: _Values | None = None, trace: bool = False,
          start: _Values | None = None, dql: float | None = None, q: _Values | None = None,
          poses_deg: _Values | None = None, camera_deg: _Values | None = None,
          light_deg: _Values | None = None, view: _View | None = None, fit: bool = False,
          scale: int = 1, overlay: _Overlay = "all", background: str | None = None,
          ellipsoid: Literal["velocity", "force"] | None = None, singular: bool = False,
          axes: bool = False) -> None: ...

class View:
    """The live viewer in a notebook cell (_repr_html_); link: its start state's link."""
    width: int
    height: int
    @property
    def link(self) -> str: ...
    def _repr_html_(self) -> str: ...

def view(keys: str | Sequence[str] | None = None, start_deg: _Values | None = None,
         dql_deg: float | None = None, *, q: _Values | None = None, width: int | None = None,
         height: int | None = None) -> View: ...
