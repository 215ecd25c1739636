#include "features/escritorio/lector_de_salida.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace tolvan {
namespace {

constexpr qint64 kPieza = qint64{1} << 20;

// The position just past the last line feed in [desde, hasta), or nothing; -1 when the
// file could not be read.
std::optional<qint64> finDeLaUltimaLinea(QFile& archivo, qint64 desde, qint64 hasta) {
    std::optional<qint64> fin;
    for (qint64 pos = desde; pos < hasta;) {
        if (!archivo.seek(pos)) return -1;
        const QByteArray pieza = archivo.read(std::min(kPieza, hasta - pos));
        if (pieza.isEmpty()) return -1;
        if (const qsizetype i = pieza.lastIndexOf('\n'); i >= 0) fin = pos + i + 1;
        pos += pieza.size();
    }
    return fin;
}

}  // namespace

LectorDeSalida::Lectura LectorDeSalida::leer(const QString& clave, QFile& archivo, qint64 offset) {
    Lectura r;
    r.offset = offset;
    const qint64 largo = archivo.size();
    qint64 desde = offset;
    if (const auto it = sinTerminar_.find(clave);
        it != sinTerminar_.end() && it->second.offset == offset && it->second.hasta <= largo) {
        if (it->second.hasta == largo) return r;  // nothing added to the unfinished line
        desde = it->second.hasta;
    }
    const std::optional<qint64> fin = finDeLaUltimaLinea(archivo, desde, largo);
    if (fin && *fin < 0) {
        r.ok = false;
        return r;
    }
    if (!fin) {
        sinTerminar_[clave] = Cola{offset, largo};
        return r;
    }
    sinTerminar_.erase(clave);

    // The complete lines, piece by piece; a line that grows past the limit is dropped until
    // its line feed.
    QByteArray linea;
    bool larga = false;
    std::vector<QByteArray> crudas;
    for (qint64 pos = offset; pos < *fin;) {
        if (!archivo.seek(pos)) {
            r.ok = false;
            return r;
        }
        const QByteArray pieza = archivo.read(std::min(kPieza, *fin - pos));
        if (pieza.isEmpty()) {
            r.ok = false;
            return r;
        }
        pos += pieza.size();
        qsizetype inicio = 0;
        for (;;) {
            const qsizetype salto = pieza.indexOf('\n', inicio);
            const qsizetype hasta = salto < 0 ? pieza.size() : salto;
            if (!larga) linea += QByteArrayView(pieza).sliced(inicio, hasta - inicio);
            if (linea.size() > kLineaMaxima) {
                larga = true;
                linea.clear();
            }
            if (salto < 0) break;
            if (larga)
                ++r.omitidas;
            else
                crudas.push_back(std::move(linea));
            linea = QByteArray();
            larga = false;
            inicio = salto + 1;
        }
    }
    // Every line decodes, or none is taken (the pass stops at this file).
    for (const QByteArray& cruda : crudas) {
        QStringDecoder utf8(QStringConverter::Utf8);
        QString texto = utf8.decode(cruda);
        if (utf8.hasError()) {
            r.ok = false;
            r.lineas.clear();
            r.omitidas = 0;
            return r;
        }
        r.lineas.push_back(std::move(texto));
    }
    r.offset = *fin;
    return r;
}

}  // namespace tolvan
