#pragma once

#include "features/workspace/domain/models/equipos_estado.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <tuple>
#include <vector>

namespace tolvan {

class MobileWorkspaceController;
class _TarjetaEquipo;

// A column of team cards that makes only the cards near the view: an organisation can have
// many teams, and each card is a handful of widgets. Its height is the whole column's, so the
// scroll range is right from the start; cards far from the view are dropped.
class ColumnaDeEquipos final : public QWidget {
    Q_OBJECT
public:
    // `vista` is the viewport the column scrolls in.
    ColumnaDeEquipos(std::vector<Equipo> equipos, const MobileWorkspaceController& controller, QString elegido,
                     QWidget* vista, QWidget* parent = nullptr);

    // The cards that exist now, by team id.
    const std::map<QString, _TarjetaEquipo*>& tarjetas() const { return tarjetas_; }
    // Makes and places the cards near the view; drops the others.
    void colocar();
    // As wide as its layout makes it; as tall as all its cards.
    QSize sizeHint() const override;

    static constexpr int kMargenLateral = 16;
    static constexpr int kEspacioDebajo = 8;

Q_SIGNALS:
    void alTocar(QString equipoId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // What a card's height depends on: its info line, its pills and the chosen look.
    using Forma = std::tuple<bool, bool, bool>;
    Forma formaDe(const Equipo& equipo) const;
    void medir();

    std::vector<Equipo> equipos_;
    const MobileWorkspaceController& controller_;
    QString elegido_;
    QPointer<QWidget> vista_;
    std::map<Forma, int> altos_;
    // Where each card's slot begins, and the column's end.
    std::vector<int> arribas_;
    std::map<QString, _TarjetaEquipo*> tarjetas_;
    // Cards made to be measured and not yet placed, by team id.
    std::map<QString, _TarjetaEquipo*> muestras_;
};

}  // namespace tolvan
