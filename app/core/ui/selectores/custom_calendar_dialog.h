#pragma once

#include <QDate>
#include <QDateTime>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QTimer;

namespace tolvan {

// The program's month calendar: Spanish names, weeks from Monday, month and year arrows and
// a year that can be typed (double click or long press on the title). "Aceptar" closes its
// layer with the selected date and time, "Cancelar" with nothing.
class CustomCalendarDialog : public QWidget {
    Q_OBJECT
public:
    CustomCalendarDialog(const QDateTime& inicial, const QDate& hoy, QWidget* parent = nullptr);
    ~CustomCalendarDialog() override;

    const QDateTime& selectedDate() const { return _selectedDate; }
    const QDate& focusedMonth() const { return _focusedMonth; }
    bool editandoAnio() const { return editandoAnio_; }

    void mover(int anios, int meses);
    void elegirDia(int dia);
    void empezarEdicionDeAnio();
    void terminarEdicionDeAnio();

    static QString nombreDeMes(int mes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reconstruir();

    QDateTime _selectedDate;
    QDate _focusedMonth;
    QDate hoy_;
    bool editandoAnio_ = false;
    QLabel* titulo_;
    QTimer* pulsacion_;
    QLineEdit* anio_;
    QStackedLayout* cabecera_;
    QWidget* grilla_;
    QGridLayout* celdas_;
};

// Shows the calendar in a modal layer; the chosen date, or nothing. `hoy` marks today's cell
// (the current date by default).
QCoro::Task<std::optional<QDateTime>> mostrarCalendario(QWidget* context, QDateTime inicial,
                                                        std::optional<QDate> hoy = std::nullopt);

}  // namespace tolvan
