#pragma once

#include <QTime>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;

namespace tolvan {

// The program's time-of-day picker: an hour and a minute, each moved with arrows that wrap
// (minutes in steps of 5). "Aceptar" closes its layer with the time, "Cancelar" with nothing.
class CustomTimePickerDialog : public QWidget {
    Q_OBJECT
public:
    CustomTimePickerDialog(int hora, int minuto, QWidget* parent = nullptr);

    int hour() const { return _hour; }
    int minute() const { return _minute; }

    // Two digits, zero-filled: "05".
    static QString dosDigitos(int valor);

private:
    QWidget* columna(const QString& nombre, int maximo, int paso, int* valor, QLabel** caja);
    void mostrar();

    int _hour;
    int _minute;
    QLabel* cajaHora_ = nullptr;
    QLabel* cajaMinuto_ = nullptr;
};

// Shows the time picker in a modal layer; the chosen time, or nothing.
QCoro::Task<std::optional<QTime>> mostrarSelectorDeHora(QWidget* context, int hora, int minuto);

}  // namespace tolvan
