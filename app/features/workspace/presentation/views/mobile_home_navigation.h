#pragma once

// The bottom navigation of windows 900 wide or less: a 72 px bar on the surface with a thin
// top border in the divider colour and three destinations — "Chats", "Mi tablero" and
// "Equipo" ("Estado" without teams). Each shows its icon over its label; the selected one
// has the filled icon in the accent on a pill of the accent at 16 % and a bold label, the
// others the outline icon and label in the secondary colour. The Chats icon carries the
// unread badge (key "pestana-chats-no-leidos"), ringed in the surface colour.

#include <QAbstractButton>
#include <QWidget>

#include <array>

namespace tolvan {

class DestinoInferior;

class MobileHomeNavigation final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAlto = 72;

    explicit MobileHomeNavigation(QWidget* parent = nullptr);

    int seccion() const { return seccion_; }
    void setSeccion(int seccion);
    void setNoLeidos(int noLeidos);
    int noLeidos() const { return noLeidos_; }
    void setTieneEquipos(bool tieneEquipos);
    DestinoInferior* destino(int indice) const { return destinos_.at(std::size_t(indice)); }

    // "Chats" with no unread chat, "Chats, 3 sin leer" otherwise.
    static QString ayudaDeChats(int noLeidos);

Q_SIGNALS:
    void onSeccion(int indice);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::array<DestinoInferior*, 3> destinos_{};
    int seccion_ = 0;
    int noLeidos_ = 0;
};

// One destination of the bar.
class DestinoInferior final : public QAbstractButton {
    Q_OBJECT

public:
    DestinoInferior(int indice, QWidget* parent);
    void setSeleccionado(bool seleccionado);
    bool seleccionado() const { return seleccionado_; }
    void setCantidad(int cantidad);
    QSize sizeHint() const override { return {96, MobileHomeNavigation::kAlto}; }
    // Where the icon sits in the destination's box: centred, 10 px from the top.
    static QRectF cajaDelIcono(const QRectF& caja);

protected:
    void paintEvent(QPaintEvent* e) override;
    // Enter chooses the destination, as Space does.
    void keyPressEvent(QKeyEvent* e) override;

private:
    int indice_;
    bool seleccionado_ = false;
    int cantidad_ = 0;
};

}  // namespace tolvan
