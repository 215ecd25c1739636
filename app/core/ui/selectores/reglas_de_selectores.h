#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace tolvan {

// Pure rules of the calendar and time pickers.

// Rows of the day grid of a month (weeks start on Monday): ceil((w + n − 1) / 7), with w the
// weekday of the 1st (Monday 1) and n the days of the month.
int filasDelMes(const QDate& primeroDelMes);
// Day shown in row r, column c of the month's grid; 0 for an empty cell.
int diaEnCelda(const QDate& primeroDelMes, int fila, int columna);
// The first of the month `anios` years and `meses` months away, months carrying into years.
QDate moverMes(const QDate& primeroDelMes, int anios, int meses);
// A typed year: an integer from 1900 to 2100, both included; nothing otherwise.
std::optional<int> anioEscrito(const QString& texto);

// Time picker columns: up adds the step, wrapping to 0 past the maximum; down subtracts it,
// wrapping to the largest multiple of the step not above the maximum.
int subirValor(int valor, int maximo, int paso = 1);
int bajarValor(int valor, int maximo, int paso = 1);

}  // namespace tolvan
