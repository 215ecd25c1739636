#pragma once

// The texts of the work log that several of its views share: a readable file size and what
// a failed send or edit says.

#include <QString>

#include <cstdint>
#include <exception>

namespace tolvan {

// Below 1024 bytes "N B"; below 1 MiB the KiB rounded, " KB"; from there the MiB with one
// decimal (a point), " MB".
QString tamanoLegible(int64_t bytes);
// The text of a failed send or edit, by the server's status.
QString mensajeDeFallaAlRegistrar(std::exception_ptr error);
// What the log says of a failure: its own text.
QString descripcionDeFalla(std::exception_ptr error);

}  // namespace tolvan
