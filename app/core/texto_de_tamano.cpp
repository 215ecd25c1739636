/*
 * Picks bytes, KB or MB by powers of 1024 and rounds the quotient to one decimal, so 1536 bytes
 * read "1,5 KB".
 */
#include "core/texto_de_tamano.h"

namespace tolvan {
namespace {

QString escala(double valor, const char* unidad) {
    QString numero = QString::number(valor, 'f', 1);
    if (numero.endsWith(QLatin1String(".0"))) {
        // 2048 bytes give "2.0", which loses its last two characters and reads "2 KB".
        numero.chop(2);
    } else {
        numero.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return numero + QLatin1Char(' ') + QLatin1String(unidad);
}

}  // namespace

QString textoDeTamano(int64_t bytes) {
    if (bytes >= 1048576) return escala(static_cast<double>(bytes) / 1048576.0, "MB");
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    return escala(static_cast<double>(bytes) / 1024.0, "KB");
}

}  // namespace tolvan
