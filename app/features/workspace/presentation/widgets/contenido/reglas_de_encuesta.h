#pragma once

// The rules of the poll bubble and the votes sheet: an option's share of the voters, the
// winners, the faces shown beside an option, and the texts of counts, totals and hidden
// votes.

#include "features/workspace/domain/models/encuesta.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace tolvan {

class Clock;

struct ReglasDeEncuesta {
    // Faces beside an option in the bubble: radius 9, each 12 px right of the one before.
    static constexpr double kPasoDeCara = 12;
    static constexpr double kLadoDeCara = 20;
    static constexpr int kCarasMaximas = 3;

    // count / totalVoters, at most 1; 0 without voters.
    static double fraccion(const Encuesta& encuesta, const OpcionDeEncuesta& opcion);
    // Count above 0 and equal to the highest count of the poll: ties all win, a poll
    // without votes has no winner.
    static bool esGanadora(const Encuesta& encuesta, const OpcionDeEncuesta& opcion);
    // The last three voters of the option's list (all of them when fewer).
    static QList<VotoDeEncuesta> caras(const OpcionDeEncuesta& opcion);
    // Width of n faces laid over each other: (n − 1) × paso + lado; 0 for none.
    static double anchoDeCaras(int n, double paso = kPasoDeCara, double lado = kLadoDeCara);

    // "Encuesta cerrada", "Elegí una o más opciones" or "Elegí una opción".
    static QString lineaDeEstado(const Encuesta& encuesta, const Clock& reloj);
    // "voto" for 1, "votos" otherwise.
    static QString votos(int64_t cuantos);
    // "Todavía nadie votó", "1 persona votó", "n personas votaron".
    static QString textoDeTotal(int64_t totalVoters);
    // "3 votos · 33 %".
    static QString resumenDeOpcion(const Encuesta& encuesta, const OpcionDeEncuesta& opcion);
    // Votes counted but not listed: "3 votos ocultos" when none is listed, "+ 2 más
    // (ocultos)" when some are; empty when every vote is listed.
    static QString textoDeOcultos(const OpcionDeEncuesta& opcion);
    // The option row's accessibility label: "Sí: 1 voto, 50 %, elegida por vos".
    static QString etiquetaDeOpcion(const Encuesta& encuesta, const OpcionDeEncuesta& opcion, bool elegida);
    // What the sheet's total line says.
    static QString textoDeVotosOcultos() { return QStringLiteral("Quien creó la encuesta ocultó quién votó."); }
};

}  // namespace tolvan
