#pragma once

// The complete lines an agent's outbox file gained past an offset. The file is read in
// pieces of at most a megabyte; a line longer than kLineaMaxima (no command comes near it)
// is skipped without being held; and the end of a line still being written is searched for
// only in what was added since the last call, so a large unfinished tail is read once, not
// at every pass.

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class QFile;

namespace tolvan {

class LectorDeSalida {
public:
    static constexpr qint64 kLineaMaxima = qint64{1} << 20;

    struct Lectura {
        bool ok = true;               // false: the file could not be read, or a line is not UTF-8
        qint64 offset = 0;            // past the last complete line (the given one when none)
        std::vector<QString> lineas;  // the complete lines, without their line feeds
        int omitidas = 0;             // lines left out for their length
    };

    // The complete lines of `archivo` (open for reading) from `offset` on. `clave` names the
    // file for the memory of its unfinished tail.
    Lectura leer(const QString& clave, QFile& archivo, qint64 offset);
    // Forgets what was known of a file's tail (it was truncated or replaced).
    void olvidar(const QString& clave) { sinTerminar_.erase(clave); }

private:
    // A tail from `offset` with no line feed up to `hasta`.
    struct Cola {
        qint64 offset = 0;
        qint64 hasta = 0;
    };
    std::map<QString, Cola> sinTerminar_;
};

}  // namespace tolvan
