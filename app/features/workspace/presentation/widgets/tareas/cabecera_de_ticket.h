#pragma once

// `CabeceraDeTicket`: the bar at the top of a ticket (key "ticket-cabecera"): back, the
// board's initial and crumb, the "Editando" badge (from 480 px wide, while editing), the
// pencil that switches edit mode, the task actions menu and the close button. It keeps no
// state: the panel builds it again with its edit mode.

#include <QString>
#include <QWidget>

#include <optional>

class QFont;
class QLabel;
class QToolButton;

namespace tolvan {

class CabeceraDeTicket : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnchoDeInsignia = 480;

    // `menu` is placed unchanged in the row. A board name counts when its trimmed text is not
    // empty.
    CabeceraDeTicket(bool editando, std::optional<QString> tablero, QWidget* menu, QWidget* parent = nullptr);

    // Whether the "Editando" badge shows at that width of the header.
    static bool muestraInsignia(bool editando, int ancho) { return editando && ancho >= kAnchoDeInsignia; }
    // The board name that counts, trimmed; none for a blank one.
    static std::optional<QString> tableroQueCuenta(const std::optional<QString>& tablero);
    // The crumb as it fits in `ancho` pixels, on one line: its muted start ("Tablero de " or
    // "Detalle de la tarea") and the board name in bold after it, the part that does not fit
    // cut with an ellipsis (the name first, then the start).
    struct MigaRecortada {
        QString inicio;
        QString nombre;
    };
    static MigaRecortada migaRecortada(const std::optional<QString>& tablero, const QFont& fuente, int ancho);

    QToolButton* volver() const { return volver_; }
    QToolButton* lapiz() const { return lapiz_; }
    QToolButton* cerrar() const { return cerrar_; }
    QWidget* insignia() const { return insignia_; }

Q_SIGNALS:
    void alVolver();
    void alAlternarEdicion();
    void alCerrar();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool editando_;
    std::optional<QString> tablero_;
    QToolButton* volver_ = nullptr;
    QToolButton* lapiz_ = nullptr;
    QToolButton* cerrar_ = nullptr;
    QWidget* insignia_ = nullptr;
    QLabel* miga_ = nullptr;
};

}  // namespace tolvan
