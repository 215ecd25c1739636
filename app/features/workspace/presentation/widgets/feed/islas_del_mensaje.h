#pragma once

// Islands beside the only selected message on narrow windows: a task island (turn the
// message into a task, or open its task) and a row of quick reactions with a button for
// more emojis. The feed places them above or below the row (FilaSeleccionable::ubicarIslas),
// clipped to its viewport, and moves them as it scrolls; they appear over 200 ms and leave
// over 100 ms (at once without animations).

#include <QAbstractButton>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

class QFont;
class QVariantAnimation;

namespace tolvan {

// What the main screen offers beside a selected message.
struct OpcionesDeIslas {
    QString id;
    bool esMio = false;
    bool reacciones = false;            // the quick reactions row (and its more button)
    std::optional<QString> miReaccion;  // my current reaction on the message
    bool tarea = false;                 // the task island
    bool yaEsTarea = false;
    bool operator==(const OpcionesDeIslas&) const = default;
};

// The selection rules of one feed row.
class FilaSeleccionable {
public:
    // Where islands of `tamano` stand beside the row `fila` inside the viewport `visor` (one
    // coordinate space): the top-left corner and whether they stand above the row; none when
    // the row is not visible in the viewport.
    static std::optional<std::pair<QPointF, bool>> ubicarIslas(bool alLadoDerecho, const QRectF& fila,
                                                               const QSizeF& tamano, const QRectF& visor);
    // The islands' widest width in a list of that width.
    static double anchoDeIslas(double anchoDeLista) { return std::min(anchoDeLista - 24, 400.0); }
    // The tap hint of a row that may be toggled.
    static QString pista(bool seleccionado) {
        return seleccionado ? QStringLiteral("quitar de la selección") : QStringLiteral("seleccionar");
    }
};

class FilaDeReaccionesRapidas {
public:
    static const QStringList& rapidas();
    // The emojis to offer: the three quick ones, or the first two and my own reaction when
    // it is another emoji.
    static QStringList paraMostrar(const std::optional<QString>& miReaccion);
    static QString etiquetaDe(const QString& emoji, bool mia);
};

class IslaDeTarea {
public:
    static QString rotulo(bool yaEsTarea) {
        return yaEsTarea ? QStringLiteral("Abrir tarea") : QStringLiteral("Crear tarea");
    }
    static QString etiquetaAccesible(bool yaEsTarea) {
        return yaEsTarea ? QStringLiteral("Abrir la tarea de este mensaje")
                         : QStringLiteral("Crear una tarea con este mensaje");
    }
    // The labelled island's width: the label (14 px bold) rounded up plus 58.
    static double anchoConRotulo(const QFont& base, bool yaEsTarea);
};

// How an island appears: within its interval of the row's animation, eased out (cubic).
struct Aparece {
    double opacidad = 1;
    double desplazamientoY = 0;
    double escala = 1;
    static Aparece en(double animacion, double desde, double hasta, bool arriba);
};

// A button that takes taps, focus and a reader's attention but draws nothing: the islands
// draw it with their animation.
class BotonDeIsla : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override {}
};

class IslasDelMensaje : public QWidget {
    Q_OBJECT

public:
    explicit IslasDelMensaje(QWidget* parent);

    void setOpciones(const OpcionesDeIslas& opciones, double anchoMaximo);
    const OpcionesDeIslas& opciones() const { return opciones_; }
    bool vacias() const { return !opciones_.tarea && !opciones_.reacciones; }
    // Whether the task island shows its label (else the icon alone, the label as tooltip).
    bool conRotulo() const { return conRotulo_; }
    void setArriba(bool arriba);
    // Appear (true) or leave (false); hidden once it has left.
    void mostrar(bool mostrar);
    double animacion() const { return animacion_; }

Q_SIGNALS:
    void emojiElegido(const QString& id, const QString& emoji);
    void masEmojis(const QString& id);
    void tareaTocada(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void disponer();
    void setAnimacion(double valor);

    OpcionesDeIslas opciones_;
    double anchoMaximo_ = 400;
    bool conRotulo_ = true;
    bool arriba_ = true;
    bool queridas_ = false;
    double animacion_ = 0;
    QVariantAnimation* animador_ = nullptr;
    BotonDeIsla* tarea_ = nullptr;
    QWidget* reacciones_ = nullptr;
    std::vector<BotonDeIsla*> emojis_;
    BotonDeIsla* mas_ = nullptr;
};

}  // namespace tolvan
