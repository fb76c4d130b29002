#pragma once
// The check a CHM file passes before chmlib reads it.

class QFile;

namespace zarvo::helpfile {

// Whether chmlib can read the open file without going round in circles, reading past its
// buffers or dividing by zero.
bool isSoundChmFile(QFile &file);

} // namespace zarvo::helpfile
