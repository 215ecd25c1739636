#pragma once

// The header bar of the classic My board (`_BarraDeVista`): the column-ordering button and
// the view selector (`_SelectorDeVista`), a two-segment control bound to the view preference.
// Each segment shows its icon and, on windows at least 360 px wide, its text; its tooltip
// names the view either way. The chosen segment is tinted with the accent.

#include "features/workspace/presentation/viewmodels/mi_tablero/preferencias_de_mi_tablero.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class QToolButton;

namespace tolvan {

class VistaDeIcono;

class _SegmentoDeVista final : public QAbstractButton {
    Q_OBJECT

public:
    _SegmentoDeVista(VistaMiTablero vista, QWidget* parent);
    VistaMiTablero vista() const { return vista_; }
    void setElegido(bool elegido);
    bool elegido() const { return elegido_; }
    void setConTexto(bool conTexto);
    QLabel* texto() const { return texto_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VistaMiTablero vista_;
    VistaDeIcono* icono_;
    QLabel* texto_;
    bool elegido_ = false;
};

class _SelectorDeVista final : public QWidget {
    Q_OBJECT

public:
    // Windows narrower than this show the segments' icons only.
    static constexpr int kAnchoConTexto = 360;

    explicit _SelectorDeVista(PreferenciaVistaMiTablero& preferencia, QWidget* parent = nullptr);
    _SegmentoDeVista* segmento(VistaMiTablero vista) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void seguir();
    void medir();

    PreferenciaVistaMiTablero& preferencia_;
    _SegmentoDeVista* lista_;
    _SegmentoDeVista* tablero_;
    QWidget* ventana_ = nullptr;
};

class _BarraDeVista final : public QWidget {
    Q_OBJECT

public:
    explicit _BarraDeVista(PreferenciaVistaMiTablero& preferencia, QWidget* parent = nullptr);

    QToolButton* ordenar() const { return ordenar_; }
    _SelectorDeVista* selector() const { return selector_; }
    // The ordering button shows once something answers `alOrdenarColumnas`.
    void setOrdenDisponible(bool disponible);

Q_SIGNALS:
    // "Ordenar columnas": the column-ordering sheet is to open.
    void alOrdenarColumnas();

private:
    QToolButton* ordenar_;
    _SelectorDeVista* selector_;
};

}  // namespace tolvan
