/*
 * Computes grid positions, month moves, typed years and arrow steps from their arguments alone,
 * with no state kept between calls.
 */
#include "core/ui/selectores/reglas_de_selectores.h"

namespace tolvan {

int filasDelMes(const QDate& primero) {
    const int w = primero.dayOfWeek();
    const int n = primero.daysInMonth();
    // Adding 6 rounds the division up: 31 days from a Saturday give (6 + 31 − 1 + 6) / 7 = 6 rows.
    return (w + n - 1 + 6) / 7;
}

int diaEnCelda(const QDate& primero, int fila, int columna) {
    // For a month that starts on Wednesday, row 0 column 2 gives 2 − 2 + 1 = 1.
    const int dia = columna + 7 * fila - (primero.dayOfWeek() - 1) + 1;
    return dia < 1 || dia > primero.daysInMonth() ? 0 : dia;
}

QDate moverMes(const QDate& primero, int anios, int meses) {
    const int total = primero.year() * 12 + (primero.month() - 1) + anios * 12 + meses;
    // Floor division, so that months before year 0 still carry correctly.
    const int anio = total >= 0 ? total / 12 : (total - 11) / 12;
    // A total of −1 gives year −1 and month 12.
    const int mes = total - anio * 12 + 1;
    // The calendar has no year 0: 1 BC is followed by AD 1.
    if (anio == 0) return QDate(anios * 12 + meses < 0 ? -1 : 1, mes, 1);
    return QDate(anio, mes, 1);
}

std::optional<int> anioEscrito(const QString& texto) {
    bool ok = false;
    const int anio = texto.trimmed().toInt(&ok);
    if (!ok || anio < 1900 || anio > 2100) return std::nullopt;
    return anio;
}

int subirValor(int valor, int maximo, int paso) {
    const int siguiente = valor + paso;
    return siguiente > maximo ? 0 : siguiente;
}

int bajarValor(int valor, int maximo, int paso) {
    const int anterior = valor - paso;
    // Minute 3 with step 5 falls below 0 and becomes 59 − 4 = 55.
    return anterior < 0 ? maximo - (maximo % paso) : anterior;
}

}  // namespace tolvan
