#pragma once

// The bar that stands in place of the chat header while messages are selected: the exit
// button, the count and one button per action its owner offers. It decides nothing: the
// main screen configures it on every change of the selection and answers its signals.
// Beside it, the clipboard text of copied messages and the delete question for several.

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QLabel;
class QToolButton;

namespace tolvan {

class FlorDestacado;

class BarraDeSeleccion : public QWidget {
    Q_OBJECT

public:
    // What the bar shows: the count and which optional actions are offered (exit and delete
    // always are).
    struct Configuracion {
        int cantidad = 0;
        bool responder = false;
        bool editar = false;
        bool destacar = false;
        bool todosDestacados = false;
        bool copiar = false;
        bool reenviar = false;
        bool mas = false;
        bool enTelefono = false;
        bool operator==(const Configuracion&) const = default;
    };

    explicit BarraDeSeleccion(QWidget* parent = nullptr);

    void setConfiguracion(const Configuracion& configuracion);
    const Configuracion& configuracion() const { return configuracion_; }
    // "1 mensaje seleccionado", else "<n> mensajes seleccionados".
    static QString etiquetaDe(int cantidad);
    // 56 px in the narrow form, 60 in the desktop form.
    static int altoDe(bool enTelefono) { return enTelefono ? 56 : 60; }

Q_SIGNALS:
    void alSalir();
    void alResponder();
    void alEditar();
    void alDestacar();
    void alEliminar();
    void alCopiar();
    void alReenviar();
    // The more button's rectangle in global coordinates.
    void alMas(const QRect& global);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Configuracion configuracion_;
    QLabel* cantidad_ = nullptr;
    QToolButton* responder_ = nullptr;
    QToolButton* editar_ = nullptr;
    QToolButton* destacar_ = nullptr;
    FlorDestacado* flor_ = nullptr;
    QToolButton* eliminar_ = nullptr;
    QToolButton* copiar_ = nullptr;
    QToolButton* reenviar_ = nullptr;
    QToolButton* mas_ = nullptr;
    QWidget* huecoDeVentana_ = nullptr;
};

// One message as the clipboard text takes it.
struct MensajeParaCopiar {
    QString time;
    QString sender;
    QString text;
};

// One message: its text as it is. Several: one line each, "[time] sender: text" (each part
// left out when empty), joined by line feeds.
QString textoParaCopiar(const std::vector<MensajeParaCopiar>& mensajes);

// The delete question for several messages (`noEnviados` of them unsent): "all", "me", or
// nothing when cancelled or dismissed. "Eliminar para todos" only when `paraTodos`. For one
// message the title is "¿Eliminar el mensaje?".
QCoro::Task<std::optional<QString>> mostrarEliminarVarios(QWidget* contexto, int cantidad, int noEnviados,
                                                          bool paraTodos);

// The question before throwing away unsent messages: true only when "Eliminar" was pressed.
QCoro::Task<bool> confirmarDescartarNoEnviados(QWidget* contexto, int cantidad);

}  // namespace tolvan
