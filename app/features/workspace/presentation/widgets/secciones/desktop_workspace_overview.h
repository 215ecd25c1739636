#pragma once

// The wide windows' page for My board and for the people/teams section, in place of the chat
// list and the chat: a header with the section's title, subtitle and actions, the first-load
// bar and the error notice, then the section's body (its slot, or a group's board shown
// inside My board). It is at most 1680 px wide and centred at the top, except My board in
// panoramic mode, which takes the whole width. The page keeps nothing of its own: it is
// built from the sections' snapshot, the group list and the main screen's two values (the
// group whose board is embedded, and panoramic mode).

#include "core/ui/valor_observable.h"
#include "features/workspace/domain/models/group_board_summary.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/widgets/secciones/ranuras_de_seccion.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tolvan {

class CabeceraDeTablero;
class _ErrorNotice;
class _InitialLoadBar;

// What the main screen gives the page to show a group's board inside My board.
class FabricaDeTableroEmbebido {
public:
    virtual ~FabricaDeTableroEmbebido() = default;
    // The group's board with `titulo` in its header; the page takes both.
    virtual QWidget* tableroDeGrupo(const QString& grupoId, QWidget* titulo) = 0;
};

// What the page shows for a section, a panoramic flag, the embedded group and the data.
struct PlanDelResumen {
    // The embedded group: the one named, unless it is the people/teams section or no group
    // of the list has that id.
    std::optional<GroupBoardSummary> embebido;
    int margenDelTablero = 24;
    bool sinLimite = false;
    QString titulo;
    QString subtitulo;
    bool subtituloVisible = true;
    // My board's header: the count text, the compact title, the help line, its actions.
    bool miTablero = false;
    std::optional<QString> abiertas;
    bool compacto = false;
    std::optional<QString> ayuda;
    bool operator==(const PlanDelResumen&) const = default;
};

PlanDelResumen planDelResumen(bool showStatus, bool panoramico, const std::optional<QString>& tableroEmbebido,
                              const std::vector<GroupBoardSummary>& grupos, const FotoDeSecciones& foto);

class DesktopWorkspaceOverview final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAnchoMaximo = 1680;
    // The key of the title control the board picker drops from.
    static constexpr const char* kAnclaDelSelector = "titulo-del-tablero";

    DesktopWorkspaceOverview(ValorObservable<bool>& panoramico,
                             ValorObservable<std::optional<QString>>& tableroEmbebido, QWidget* parent = nullptr);

    void setFoto(std::shared_ptr<const FotoDeSecciones> foto);
    void setShowStatus(bool showStatus);
    void setGroupBoards(std::vector<GroupBoardSummary> grupos);
    // Without one no group board is embedded (My board shows instead).
    void setFabrica(FabricaDeTableroEmbebido* fabrica);
    // Builds the embedded board again (its group's chat is to be opened again).
    void rehacerTablero();

    const PlanDelResumen& plan() const { return plan_; }
    CabeceraDeTablero* cabecera() const { return cabecera_; }
    _InitialLoadBar* barraDeCarga() const { return barra_; }
    _ErrorNotice* avisoDeError() const { return aviso_; }
    RanurasDeSeccion* ranuras() const { return ranuras_; }
    // The embedded board's frame while one shows, else null.
    QWidget* marcoDelTablero() const { return marco_; }
    // The column that holds the page, for its width and place.
    QWidget* contenido() const { return contenido_; }

Q_SIGNALS:
    // "Nueva tarea": a task in the given state, no destination chosen.
    void onNuevaTarea(TaskWorkflow estado);
    // The reload button and the error notice's retry.
    void alActualizar();
    void onElegirTablero();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // `_construir`: the page for the current panoramic flag.
    void _construir();
    void construirCabecera();
    void construirCuerpo();
    QWidget* _titulo(const QString& titulo, const std::optional<QString>& abiertas, bool compacto, bool mio,
                     const std::optional<QString>& avatar, const std::optional<QString>& ayuda);
    QWidget* _recargar();
    void colocar();

    ValorObservable<bool>& panoramico_;
    ValorObservable<std::optional<QString>>& tableroEmbebido_;
    FabricaDeTableroEmbebido* fabrica_ = nullptr;
    std::shared_ptr<const FotoDeSecciones> foto_;
    std::vector<GroupBoardSummary> grupos_;
    bool showStatus_ = false;
    PlanDelResumen plan_;
    bool construido_ = false;

    QWidget* contenido_;
    QVBoxLayout* columna_;
    CabeceraDeTablero* cabecera_ = nullptr;
    _InitialLoadBar* barra_;
    _ErrorNotice* aviso_;
    RanurasDeSeccion* ranuras_;
    QPointer<QWidget> marco_;
    std::optional<QString> embebidoMostrado_;
};

}  // namespace tolvan
