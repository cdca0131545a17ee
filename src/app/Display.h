#pragma once

namespace tarnex {

// Whether nobody can see the program's windows, asked before Qt starts: no display at all, a Qt
// platform that shows nothing (offscreen, minimal), or an X display that names no server that
// takes a connection (Qt would abort on it). A run there must not wait for a user.
bool nobodyCanSeeWindows();

}  // namespace tarnex
