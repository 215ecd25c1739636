/*
 * Turns a poll's counts and voter lists into shares, winners and Spanish texts, with nothing kept
 * between calls. The count of an option and its list of voters are read separately, since a list
 * may name fewer people than voted. The texts for a row and for its accessibility label both join
 * the count, the noun from `votos` and the poll's own `porcentaje`, so the two agree.
 */
#include "features/workspace/presentation/widgets/contenido/reglas_de_encuesta.h"

#include <algorithm>

namespace tolvan {

double ReglasDeEncuesta::fraccion(const Encuesta& encuesta, const OpcionDeEncuesta& opcion) {
    if (encuesta.totalVoters <= 0) return 0;
    // The divisor is people, not votes, so in a multiple-choice poll the shares can add up to more
    // than 1: 3 voters with counts 3 and 2 give 1 and 0.67.
    const double f = static_cast<double>(opcion.count) / static_cast<double>(encuesta.totalVoters);
    // A count above the number of voters, say 5 of 4, would give 1.25 and overfill a bar.
    return std::clamp(f, 0.0, 1.0);
}

bool ReglasDeEncuesta::esGanadora(const Encuesta& encuesta, const OpcionDeEncuesta& opcion) {
    // Without this test every option of a poll with no votes would equal the maximum of 0 and win.
    if (opcion.count <= 0) return false;
    int64_t maximo = 0;
    for (const auto& o : encuesta.options) maximo = std::max(maximo, o.count);
    return opcion.count == maximo;
}

QList<VotoDeEncuesta> ReglasDeEncuesta::caras(const OpcionDeEncuesta& opcion) {
    const auto n = opcion.voters.size();
    // With 5 voters this starts at index 2 and keeps the last three in list order.
    return n <= kCarasMaximas ? opcion.voters : opcion.voters.mid(n - kCarasMaximas);
}

// Three faces with the default sizes take 2 × 12 + 20 = 44 px; without the guard, none would still
// take 8.
double ReglasDeEncuesta::anchoDeCaras(int n, double paso, double lado) { return n <= 0 ? 0 : (n - 1) * paso + lado; }

QString ReglasDeEncuesta::lineaDeEstado(const Encuesta& encuesta, const Clock& reloj) {
    // Closed is tested first, so a closed poll no longer invites a choice.
    if (encuesta.cerrada(reloj)) return QStringLiteral("Encuesta cerrada");
    return encuesta.multiple ? QStringLiteral("Elegí una o más opciones") : QStringLiteral("Elegí una opción");
}

QString ReglasDeEncuesta::votos(int64_t cuantos) {
    return cuantos == 1 ? QStringLiteral("voto") : QStringLiteral("votos");
}

QString ReglasDeEncuesta::textoDeTotal(int64_t totalVoters) {
    if (totalVoters <= 0) return QStringLiteral("Todavía nadie votó");
    if (totalVoters == 1) return QStringLiteral("1 persona votó");
    return QString::number(totalVoters) + QStringLiteral(" personas votaron");
}

QString ReglasDeEncuesta::resumenDeOpcion(const Encuesta& encuesta, const OpcionDeEncuesta& opcion) {
    return QString::number(opcion.count) + QLatin1Char(' ') + votos(opcion.count) + QStringLiteral(" · ") +
           QString::number(encuesta.porcentaje(opcion)) + QStringLiteral(" %");
}

QString ReglasDeEncuesta::textoDeOcultos(const OpcionDeEncuesta& opcion) {
    const int64_t listados = opcion.voters.size();
    // Also keeps the subtraction below positive: 5 counted and 3 listed gives "+ 2 más (ocultos)".
    if (listados >= opcion.count) return {};
    if (listados == 0)
        return QString::number(opcion.count) +
               (opcion.count == 1 ? QStringLiteral(" voto oculto") : QStringLiteral(" votos ocultos"));
    return QStringLiteral("+ ") + QString::number(opcion.count - listados) + QStringLiteral(" más (ocultos)");
}

QString ReglasDeEncuesta::etiquetaDeOpcion(const Encuesta& encuesta, const OpcionDeEncuesta& opcion, bool elegida) {
    return opcion.text + QStringLiteral(": ") + QString::number(opcion.count) + QLatin1Char(' ') + votos(opcion.count) +
           QStringLiteral(", ") + QString::number(encuesta.porcentaje(opcion)) + QStringLiteral(" %") +
           (elegida ? QStringLiteral(", elegida por vos") : QString());
}

}  // namespace tolvan
