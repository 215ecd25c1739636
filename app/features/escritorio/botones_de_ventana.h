#pragma once

// The caption buttons that the window's hidden title bar no longer shows: minimise,
// maximise or restore, and close, 40 × 30 each, drawn by the program in the theme's
// colours, through the frame's one set of window actions (AccionesDeVentana).

#include "features/escritorio/acciones_de_ventana.h"

#include <QWidget>

class QHBoxLayout;

namespace tolvan {

enum class _TipoDeBoton { minimizar, maximizar, restaurar, cerrar };

// Paints one caption glyph with a 1 px stroke into a w × h box.
void _GlifoDeVentana(QPainter& p, _TipoDeBoton tipo, const QColor& color, double w, double h);

// One caption button: transparent until hovered or pressed.
class _BotonDeVentana : public QWidget {
    Q_OBJECT

public:
    _BotonDeVentana(_TipoDeBoton tipo, QWidget* parent = nullptr);
    void setTipo(_TipoDeBoton tipo);
    _TipoDeBoton tipo() const { return tipo_; }
    void setVentanaEnfocada(bool enfocada);
    bool ventanaEnfocada() const { return ventanaEnfocada_; }

Q_SIGNALS:
    void clic();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    _TipoDeBoton tipo_;
    bool encima_ = false;
    bool apretado_ = false;
    bool ventanaEnfocada_ = true;
};

// The row of the three buttons, keyed "botones-de-ventana".
class BotonesDeVentana : public QWidget {
    Q_OBJECT

public:
    BotonesDeVentana(AccionesDeVentana& acciones, QWidget* parent = nullptr);
    // The second button shows "Restaurar" while maximised, else "Maximizar".
    void setEstado(bool maximizada, bool enfocada);

private:
    _BotonDeVentana* minimizar_;
    _BotonDeVentana* maximizar_;
    _BotonDeVentana* cerrar_;
};

}  // namespace tolvan
