#pragma once

// The date rules of the poll and event forms: the poll's closing time (its first proposal,
// the days offered and the moment chosen) and its text, and the event form's start values
// and the days its picker offers. Times are local date-times.

#include "features/workspace/domain/models/evento.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace tolvan {

struct RangoDeDias {
    QDate primero;
    QDate ultimo;
    bool contiene(const QDate& d) const { return d >= primero && d <= ultimo; }
};

struct ReglasDeFechas {
    // ---- Poll closing time ----
    // The current closing time, else 24 hours from now.
    static QDateTime inicialDeCierre(const QDateTime& ahora, const std::optional<QDateTime>& cierre);
    // From today up to 365 days from now.
    static RangoDeDias diasDeCierre(const QDateTime& ahora);
    // The chosen day at the chosen time (the initial value's hour and minute when the time
    // picker was cancelled); a moment not later than `ahora` becomes an hour from now.
    static QDateTime cierreElegido(const QDateTime& ahora, const QDate& dia, const std::optional<QTime>& hora,
                                   const QDateTime& inicial);
    // "05/03 a las 09:30": day and month, then the time; no year.
    static QString textoDeFecha(const QDateTime& momento);

    // ---- Event form ----
    struct InicioDeEvento {
        QDate dia;
        QTime hora;
        bool todoElDia = false;
        QString nombre;
        QString lugar;
        QString descripcion;
    };
    // A new event: tomorrow (the date 24 hours from now) at the next whole hour (so 23:40
    // proposes 0:00 of the next day). An event being edited: its day (its UTC date when
    // all-day), its hour for a timed one, its flag and texts.
    static InicioDeEvento inicioDeEvento(const QDateTime& ahora, const std::optional<Evento>& inicial);
    // 1 January of the previous year up to 1 January five years ahead, both included.
    static RangoDeDias diasDeEvento(const QDate& hoy);
    // The text with its first character in upper case.
    static QString primeraMayuscula(const QString& texto);
};

}  // namespace tolvan
