#pragma once

// The by-state navigator on screen: the header strip (dragging it turns the pages like the
// pages themselves), a paged view with one page per entry of the model's page list, each a
// list of task rows (in sections on an all-columns page), the drop targets, the swipe and
// the long-press drag of a row, the page turns while a card is held at an edge, and the
// "Movida a …" notice with its undo. It moves nothing itself: the embedding screen's
// `AnfitrionDelNavegador` performs the swipes, and the drops and the chooser come out as
// signals. Tasks are known by their keys.

#include "core/ui/arrastre/control_de_arrastre.h"
#include "features/workspace/presentation/viewmodels/navegador/navegador_por_estado.h"
#include "features/workspace/presentation/widgets/navegador/cabecera_por_estado.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#ifndef Q_MOC_RUN
#include "core/clock.h"
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tolvan {

class VistaPaginada;
class FilaDelNavegador;
class PaginaDelNavegador;

// What the embedding screen gives the navigator of its tasks.
class AnfitrionDelNavegador {
public:
    virtual ~AnfitrionDelNavegador() = default;
    // `tarjeta`: a new card of the task (the navigator handles its long press).
    virtual QWidget* tarjeta(const QString& clave, QWidget* padre) = 0;
    // `vacio`: the title and text of an empty page of the state (and column, when one is shown).
    virtual std::pair<QString, QString> vacio(TaskWorkflow estado, const ColumnaNav<QString>* columna) const = 0;
    virtual bool puedeMover(const QString& clave) const = 0;
    virtual bool puedeSoltar(const QString& clave, TaskWorkflow estado,
                             const std::optional<QString>& columnaId) const = 0;
    // `moverAlDeslizar`: a swipe move or its undo; true when the task got there.
    virtual QCoro::Task<bool> moverAlDeslizar(QString clave, TaskWorkflow estado, std::optional<QString> columnaId) = 0;
    // `notaDeDeslizar`: the move notice's second line.
    virtual std::optional<QString> notaDeDeslizar(const QString&, const DestinoNav&) const { return std::nullopt; }
    // `envolverPagina`: what a page's content is shown in.
    virtual QWidget* envolverPagina(QWidget* contenido) { return contenido; }
    // The height of the task's card at that width, worked out without making it (the rows
    // out of view are laid out from it); none when the screen cannot tell.
    virtual std::optional<int> altoEstimado(const QString&, int) const { return std::nullopt; }
};

class VistaPorEstado final : public QWidget {
    Q_OBJECT

public:
    // A card held this far (px) from a side turns a page every kMsDeBorde.
    static constexpr int kBorde = 32;
    static constexpr int kMsDeBorde = 650;
    // A held card that moved further than this (px) from where the drag began is not a
    // long press: releasing it outside a target opens nothing.
    static constexpr double kHolguraDeArrastre = 12;

    struct Opciones {
        QString prefijoDeClaves;
        int espacioInferior = 0;
        bool conMenuDeColumna = false;  // `alMenuDeColumna` is listened to
        bool conNuevaColumna = false;   // `alNuevaColumna` is listened to
    };

    // `reloj`: the system's when none; it must outlive the view.
    VistaPorEstado(std::shared_ptr<AnfitrionDelNavegador> anfitrion, Opciones opciones, QWidget* parent = nullptr,
                   Clock* reloj = nullptr);
    ~VistaPorEstado() override;

    // A rebuild with new states; `contexto`: what is shown (another one opens the initial page).
    void reconstruir(std::vector<EstadoPorClaves> estados, std::optional<QString> contexto);

    PaginaNav pagina() const { return modelo_.pagina(); }
    void irA(const PaginaNav& pagina);
    void irAEstado(TaskWorkflow estado);
    std::optional<DestinoNav> destinoAlDeslizar(const QString& clave, int paso) const {
        return modelo_.destinoAlDeslizar(clave, paso);
    }

    const NavegadorPorEstado<QString>& modelo() const { return modelo_; }
    CabeceraPorEstado* cabecera() const { return cabecera_; }
    VistaPaginada* paginas() const { return paginas_; }
    ControlDeArrastre& arrastre() { return arrastre_; }
    // The task whose card is being dragged.
    const std::optional<QString>& arrastrada() const { return _arrastrada; }
    bool giraEnElBorde() const { return _temporizadorDeBorde.activo(); }
    int borde() const { return _borde; }

    // Used by the rows.
    void empezarArrastre(FilaDelNavegador* fila, QPoint global, QPoint agarre);
    void pedirDestino(const QString& clave) { Q_EMIT alElegirDestino(clave); }
    QCoro::Task<void> _deslizarA(QString clave, DestinoNav destino);
    FilaDelNavegador* _fila(const QString& clave, QWidget* padre);
    AnfitrionDelNavegador& anfitrion() { return *anfitrion_; }
    const Opciones& opciones() const { return opciones_; }

Q_SIGNALS:
    void alCambiarPagina(const tolvan::PaginaNav& pagina);
    // A dragged task was dropped on the state (and column).
    void alSoltar(const QString& clave, tolvan::TaskWorkflow estado, const std::optional<QString>& columnaId);
    // The task's move chooser.
    void alElegirDestino(const QString& clave);
    void alMenuDeColumna(QWidget* pestana, const QString& columnaId);
    void alNuevaColumna(tolvan::TaskWorkflow estado);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    struct TemporizadorDeBorde {
        Timer timer;
        bool activo() const { return encendido; }
        bool encendido = false;
    };

    void construirPaginas();
    QWidget* _pagina(const PaginaNav& p, PaginaDelNavegador* marco);
    QWidget* _seccion(const EstadoPorClaves& e, const ColumnaNav<QString>& c, PaginaDelNavegador* marco,
                      QWidget* padre);
    void _alDeslizarPosicion(double posicion);
    void paginaHecha();
    void _alMoverPuntero(QPoint global);
    void _terminarArrastre();
    void pararBorde();
    void llenarCercanas();
    // Only the pages in view (even in part) show: the keyboard's Tab never goes to the cards
    // of a page beyond the view's edges.
    void mostrarLasALaVista();
    QString clave(const QString& resto) const { return opciones_.prefijoDeClaves + resto; }

    std::shared_ptr<AnfitrionDelNavegador> anfitrion_;
    Opciones opciones_;
    Clock& reloj_;
    NavegadorPorEstado<QString> modelo_;
    ControlDeArrastre arrastre_;
    CabeceraPorEstado* cabecera_;
    QWidget* deslizable_;
    VistaPaginada* paginas_;
    std::vector<PaginaDelNavegador*> marcos_;
    QHash<PaginaNav, int> desplazamientos_;  // each page's scroll, kept while it exists

    std::optional<QString> _arrastrada;
    bool _seMovio = false;
    std::optional<QPoint> _inicio;
    int _borde = 0;
    TemporizadorDeBorde _temporizadorDeBorde;
    QPointer<FilaDelNavegador> filaArrastrada_;
    std::optional<QPoint> presionEnCabecera_;
    bool _arrastreDeCabecera = false;
};

}  // namespace tolvan
