#pragma once

// The form in which the user composes a poll: a question, two to twelve options that can be
// reordered by their handles (an empty "+ Agregar" field always last while fewer than twelve
// exist), and the settings "Permitir varias respuestas", "Ocultar quién votó" and "Fijar
// fecha de cierre". It sends nothing: `abrir` completes with the poll, or nothing when left.

#include "features/workspace/domain/models/nueva_encuesta.h"
#include "features/workspace/presentation/widgets/contenido/campos_de_encuesta.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace tolvan {

class Clock;

class CrearEncuestaScreen : public QWidget {
    Q_OBJECT
public:
    explicit CrearEncuestaScreen(Clock& reloj, QWidget* parent = nullptr);
    ~CrearEncuestaScreen() override;

    // Shows the form over the window of `context` (a dialog on windows wider than 900, a
    // sheet otherwise) and completes with the poll sent, or nothing.
    static QCoro::Task<std::optional<NuevaEncuesta>> abrir(QWidget* context);

    // The poll the form builds now.
    NuevaEncuesta _encuesta() const;
    const CamposDeEncuesta& campos() const { return campos_; }
    const std::optional<QDateTime>& cierre() const { return _cierre; }

Q_SIGNALS:
    // The user sent a valid poll.
    void enviada(const NuevaEncuesta& encuesta);
    // The back arrow.
    void atras();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* filaDeOpcion(const QString& clave);
    void _alEscribir(const QString& clave, const QString& texto);
    void _alSalir(const QString& clave);
    void _quitar(const QString& clave);
    void _reordenar(int desde, int hacia);
    QCoro::Task<void> _elegirCierre();
    void _enviar();
    // Puts the rows in the fields' order, makes missing ones and drops removed ones, then
    // refreshes keys, trailing controls, the closing row and the send button.
    void reconstruir();
    // The keyboard order of the form (Tab), after the rows changed.
    void ordenarTabulacion();
    int filaEnY(int yGlobal) const;

    Clock& reloj_;
    CamposDeEncuesta campos_;
    bool _varias = true;
    bool _ocultarVotantes = false;
    std::optional<QDateTime> _cierre;

    QPlainTextEdit* _pregunta;
    QLabel* contadorPregunta_;
    QVBoxLayout* opciones_;
    QHash<QString, QWidget*> filas_;
    QAbstractButton* varias_;
    QAbstractButton* ocultar_;
    QAbstractButton* fijarCierre_;
    QLabel* subtituloCierre_;
    QToolButton* enviar_;
    // The row being dragged by its handle, or -1.
    int arrastrando_ = -1;
    bool eligiendo_ = false;
};

}  // namespace tolvan
