#pragma once

// The form in which the user creates an event for the open chat or edits one already sent:
// a name, a day, all day or at an hour, an optional place and description. It sends
// nothing: `abrir` completes with the event, or nothing when left.

#include "features/workspace/domain/models/evento.h"

#include <QDate>
#include <QTime>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace tolvan {

class Clock;

class CrearEventoScreen : public QWidget {
    Q_OBJECT
public:
    CrearEventoScreen(Clock& reloj, std::optional<Evento> inicial, QWidget* parent = nullptr);

    // Shows the form over the window of `context`, empty or filled from `inicial`, and
    // completes with the event sent or saved, or nothing.
    static QCoro::Task<std::optional<Evento>> abrir(QWidget* context, std::optional<Evento> inicial = std::nullopt);

    // The event the form builds now.
    Evento _evento() const;
    const QDate& dia() const { return _dia; }
    const QTime& hora() const { return _hora; }
    bool todoElDia() const { return _todoElDia; }

Q_SIGNALS:
    void enviado(const Evento& evento);
    void atras();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> _elegirDia();
    QCoro::Task<void> _elegirHora();
    void _enviar();
    void reconstruir();

    Clock& reloj_;
    bool editando_;
    QDate _dia;
    QTime _hora;
    bool _todoElDia = false;
    QLineEdit* _nombre;
    QLineEdit* _lugar;
    QPlainTextEdit* _descripcion;
    QLabel* textoDia_;
    QWidget* filaHora_;
    QLabel* textoHora_;
    QAbstractButton* todoElDia_;
    QToolButton* enviar_;
};

}  // namespace tolvan
