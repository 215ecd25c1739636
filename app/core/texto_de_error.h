#pragma once

#include <QString>

#include <exception>

namespace tolvan {

// The message of a caught error, for log lines: what() of a standard exception, else
// "error desconocido" (also for an empty pointer).
QString textoDeError(const std::exception_ptr& error);

}  // namespace tolvan
