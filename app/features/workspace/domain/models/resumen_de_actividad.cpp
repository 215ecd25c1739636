/*
 * Shortens an activity list by folding neighbouring attachment entries of one user into a single
 * counted entry. tipoDeAdjunto recognises attachments purely from the wording of the details, and
 * resumirActividad uses it to find where each run starts and ends.
 */
#include "features/workspace/domain/models/resumen_de_actividad.h"

#include <QRegularExpression>
#include <QStringList>

namespace tolvan {
namespace {

// The plural of a kind; "archivos" for a kind without one of its own.
QString pluralDe(const QString& tipo) {
    if (tipo == QLatin1String("foto")) return QStringLiteral("fotos");
    if (tipo == QLatin1String("audio")) return QStringLiteral("audios");
    if (tipo == QLatin1String("captura")) return QStringLiteral("capturas");
    if (tipo == QLatin1String("video")) return QStringLiteral("videos");
    return QStringLiteral("archivos");
}

}  // namespace

std::optional<QString> tipoDeAdjunto(const ActivityLogEntry& entrada) {
    // This sentence has no colon after a single word, so the pattern below would not match it.
    if (entrada.details == QStringLiteral("adjuntó la foto del mensaje")) return QStringLiteral("foto");
    static const QRegularExpression patron(QStringLiteral("^adjuntó ([A-Za-z0-9_]+):"));
    const QRegularExpressionMatch m = patron.match(entrada.details);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

std::vector<EntradaResumida> resumirActividad(const std::vector<ActivityLogEntry>& entradas) {
    std::vector<EntradaResumida> salida;
    const size_t n = entradas.size();
    size_t i = 0;
    while (i < n) {
        const ActivityLogEntry& primera = entradas[i];
        const std::optional<QString> tipo = tipoDeAdjunto(primera);
        if (!tipo) {
            salida.push_back({primera, std::nullopt});
            ++i;
            continue;
        }
        QStringList tipos{*tipo};
        size_t fin = i + 1;
        // The run ends at another user or at the first entry that is not an attachment. Kinds may
        // differ within a run; tipos keeps each one once.
        for (; fin < n && entradas[fin].user == primera.user; ++fin) {
            const std::optional<QString> otro = tipoDeAdjunto(entradas[fin]);
            if (!otro) break;
            if (!tipos.contains(*otro)) tipos << *otro;
        }
        const int cuantas = static_cast<int>(fin - i);
        if (cuantas == 1) {
            salida.push_back({primera, std::nullopt});
        } else {
            // The copy keeps the first entry's other fields; only details changes. Two "foto"
            // entries give "adjuntó 2 fotos", while a "foto" and an "audio" give "adjuntó 2
            // archivos".
            EntradaResumida r{primera, cuantas};
            r.entrada.details = QStringLiteral("adjuntó %1 %2")
                                    .arg(cuantas)
                                    .arg(tipos.size() == 1 ? pluralDe(tipos.front()) : QStringLiteral("archivos"));
            salida.push_back(std::move(r));
        }
        // Continues at the entry that ended the run, so it is examined as a possible start of the
        // next.
        i = fin;
    }
    return salida;
}

}  // namespace tolvan
