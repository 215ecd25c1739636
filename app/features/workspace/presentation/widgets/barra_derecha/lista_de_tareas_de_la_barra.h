#pragma once

// The right sidebar's task list: a scrolling column of `HoverMilestoneCard`s 10 apart,
// painted by the list itself (no widget per card), so a group of hundreds of tasks builds in
// one pass of cheap height estimates and lays out and paints only the cards in view. Each card lights up
// under the pointer over 150 ms; a tap, a long press and a tap on the state chip go out as
// signals with the card's row. A screen reader finds one button per card in view.

#include "features/workspace/presentation/viewmodels/barra_derecha/modelo_de_barra_derecha.h"
#include "features/workspace/presentation/widgets/barra_derecha/hover_milestone_card.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QTimer>

#include <optional>
#include <vector>

namespace tolvan {

class PulsacionLarga;

class ListaDeTareasDeLaBarra : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double kEspacio = 10;
    static constexpr double kMargen = 12;

    explicit ListaDeTareasDeLaBarra(QWidget* parent = nullptr);
    ~ListaDeTareasDeLaBarra() override;

    // Another list. `conPulsacion`: whether a long press counts on a card with an id (on one
    // without, it always does).
    void ponerTarjetas(std::vector<TarjetaFlotante> tarjetas, std::vector<EtiquetaDelTablero> etiquetas,
                       bool conPulsacion);
    // The same cards with these rows' contents changed: only they are laid out and
    // repainted again (a height that changes moves the ones below).
    void cambiarTarjetas(const std::vector<TarjetaFlotante>& tarjetas, const std::vector<int>& filas);

    int cantidad() const { return int(tarjetas_.size()); }
    const TarjetaFlotante& tarjeta(int fila) const { return tarjetas_[std::size_t(fila)]; }
    // The state chip of a card is a button when the task has an id.
    bool conCambio(int fila) const;
    // The card's box in the viewport's coordinates; nothing for a row that is not there.
    std::optional<QRectF> cajaDe(int fila) const;
    const HoverMilestoneCard& disposicionDe(int fila);
    std::optional<int> filaEn(const QPoint& punto) const;
    // The rows whose card shows in the viewport, in order.
    std::vector<int> filasVisibles() const;
    // How lit a card is, 0 to 1.
    double brillo(int fila) const;
    std::optional<int> sobrevolada() const { return sobrevolada_; }
    int conFoco() const { return foco_; }
    // How many cards the last paint drew, and the region it was asked for.
    int tarjetasPintadas() const { return pintadas_; }
    QRect ultimaRegion() const { return ultimaRegion_; }
    // The way the pointer, the keys and assistive tools use a card.
    void tocar(int fila);
    void pedirCambioDeEstado(int fila);

Q_SIGNALS:
    void tocada(int fila);
    void cambiarEstado(int fila);
    void pulsadaLarga(int fila);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Fila {
        double y = 0;
        double alto = 0;
        std::optional<HoverMilestoneCard> disposicion;  // laid out once it shows (alto: exact then)
    };

    double anchoDeTarjeta() const;
    void medirTodo();
    void disponerLasVisibles();
    void recolocarDesde(std::size_t desde);
    void actualizarBarra();
    void sobrevolar(std::optional<int> fila);
    void avanzarBrillos();
    void repintar(int fila);

    std::vector<TarjetaFlotante> tarjetas_;
    std::vector<EtiquetaDelTablero> etiquetas_;
    std::vector<Fila> filas_;
    FuentesDeTarjetaFlotante fuentes_;
    bool conPulsacion_ = false;
    double altoTotal_ = 0;
    std::optional<int> sobrevolada_;
    // Each card's light by its key, and where it is going.
    QHash<QString, double> brillos_;
    QTimer pasoDeBrillo_;
    QElapsedTimer relojDeBrillo_;
    PulsacionLarga* pulsacion_;
    std::optional<int> presionada_;
    bool largaCumplida_ = false;
    int foco_ = -1;
    int pintadas_ = 0;
    QRect ultimaRegion_;
};

}  // namespace tolvan
