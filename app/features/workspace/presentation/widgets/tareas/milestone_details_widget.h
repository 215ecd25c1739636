#pragma once

// `MilestoneDetailsWidget`: the task detail panel drawn as a ticket: the header, a scrolling
// body in one column or, from 760 px, two (the main column and a 320 px side column), and in
// edit mode the save bar. It binds to the task's edit session (every field, the save, the
// leave check) and to the page's snapshot `FichaDeTicket`; what it asks of its host goes out
// as signals. Ctrl+S saves and leaves edit mode; Esc leaves through the leave check.

#include "features/workspace/presentation/viewmodels/tarea/audio_de_adjuntos.h"
#include "features/workspace/presentation/viewmodels/tarea/ficha_de_ticket.h"
#include "features/workspace/presentation/widgets/tareas/milestone_actions_menu.h"
#include "features/workspace/presentation/widgets/tareas/seccion_de_pregunta.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/tarea_fotos.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace tolvan {

class BarraGuardar;
class CabeceraDeTicket;
class ProtegerCambiosSinGuardar;
class SeccionDeSubtareas;
class SesionDeTarea;

class MilestoneDetailsWidget : public QWidget, public AntesDeCompletar, public DestinoDeFotos {
    Q_OBJECT
public:
    static constexpr int kAnchoDeDosColumnas = 760;
    static constexpr int kAnchoMaximo = 1120;
    static constexpr int kAnchoLateral = 320;

    struct Opciones {
        bool showHeader = true;
        bool protegerSalida = false;
        bool conVolver = false;    // `onBack` given: the back control emits it, else `onClose`
        bool conIrAlChat = false;  // "Ir al chat" in the actions menu
        // The question section: who answers (none: nobody answers here) and whether its links
        // open the tickets they name (`abrirTicket`).
        RespondedorDePregunta* respondedor = nullptr;
        bool abrirTickets = false;
        // Where the audio notes play (the host's, over the workspace's player); none: the
        // panel's own, whose rows run without sound.
        AudioDeAdjuntos* audio = nullptr;
    };

    MilestoneDetailsWidget(std::shared_ptr<SesionDeTarea> sesion, FichaDeTicket ficha, Opciones opciones,
                           QWidget* parent = nullptr);
    ~MilestoneDetailsWidget() override;

    // A new snapshot from the host (the session gets the task map from the host directly).
    void ponerFicha(FichaDeTicket ficha);
    const FichaDeTicket& ficha() const { return ficha_; }
    SesionDeTarea& sesion() const { return *sesion_; }
    const std::shared_ptr<SesionDeTarea>& sesionCompartida() const { return sesion_; }
    SeccionDePregunta* seccionDePregunta() const { return seccionDePregunta_; }

    // Whether a body of that width (the scrolling list's) is laid out in two columns.
    static bool enDosColumnas(int ancho) { return ancho >= kAnchoDeDosColumnas; }
    bool dosColumnas() const { return dosColumnas_; }
    // How many times the body was built (a keystroke builds nothing).
    int construcciones() const { return construcciones_; }

    // `_salirY`: the leave check, then the action only when it allows.
    QCoro::Task<void> _salirY(std::function<void()> accion);
    QCoro::Task<bool> antesDeCompletar() override;
    QCoro::Task<void> _copiarTarea();
    // The edit-mode strip's additions and removals wait for the next save.
    QCoro::Task<bool> agregarFoto(QByteArray bytes, QString nombre, QString tipo) override;
    QCoro::Task<bool> quitarFoto(FotoVisible foto) override;
    // `_pegarImagenEnDescripcion`: a clipboard image pasted in the description joins the strip.
    QCoro::Task<void> _pegarImagenEnDescripcion();
    TareaFotos* fotosEditables() const { return fotosEditables_; }

    // The place the work follow-up fills (key "ticket-seguimiento"); empty until it does.
    QWidget* seguimiento() const { return seguimiento_; }
    // The host's work follow-up, which the panel keeps and moves into each new body: what is
    // typed in it survives the rebuilds. The panel owns it.
    void ponerSeguimiento(QWidget* contenido);
    QWidget* contenidoDelSeguimiento() const { return contenidoDelSeguimiento_; }
    CabeceraDeTicket* cabecera() const { return cabecera_; }
    AudioDeAdjuntos& audio() const { return *audio_; }
    BarraGuardar* barra() const { return barra_; }

Q_SIGNALS:
    void onClose();
    void onBack();
    // "completed", "deleted", or the empty text to reopen.
    void onStatusChange(const QString& resolution);
    void onIrAlChat();
    // The state chip was tapped.
    void cambiarEstado();
    // A ticket the question section links to.
    void abrirTicket(const QString& taskId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    class Pregunta;

    void construirCabecera();
    void pedirConstruccion();
    bool columnasCambian() const;
    void construir();
    QWidget* _cabezaDelTicket(QWidget* padre);
    QWidget* _titulo(QWidget* padre);
    QWidget* _descripcion(QWidget* padre);
    QWidget* _buildCreador(QWidget* padre);
    QWidget* _chips(QWidget* padre);
    QWidget* _datosCompactos(QWidget* padre);
    QWidget* _lateral(QWidget* padre);
    QWidget* _columnaPrincipal(QWidget* padre);
    QWidget* _subtareas(QWidget* padre);
    QWidget* _adjuntos(QWidget* padre);
    void quitarAdjunto(int indice);
    QWidget* _controlesDeEdicion(QWidget* padre, bool enTarjeta);
    QWidget* _buildAssigneesSection(QWidget* padre);
    QWidget* _buildDateTimeSection(QWidget* padre);
    QWidget* _fotos(QWidget* padre, bool editables, bool compacta);
    QCoro::Task<void> _abrirSelectorResponsables();
    QCoro::Task<void> elegirOtroDia();
    QCoro::Task<void> elegirHora();
    QWidget* _buildCompleteButton(QWidget* padre);
    QWidget* _lineaDeEquipo(QWidget* padre);
    QWidget* _valorDeFecha(QWidget* padre);
    void alCambiarSesion();
    void alCambiarSucio(bool sucio);
    void alternarEdicion();
    void completar();

    std::shared_ptr<SesionDeTarea> sesion_;
    std::shared_ptr<Pregunta> pregunta_;
    FichaDeTicket ficha_;
    Opciones opciones_;
    ProtegerCambiosSinGuardar* guardia_ = nullptr;
    QVBoxLayout* raiz_ = nullptr;
    CabeceraDeTicket* cabecera_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* cuerpo_ = nullptr;
    BarraGuardar* barra_ = nullptr;
    QPointer<QWidget> seguimiento_;
    QPointer<QWidget> contenidoDelSeguimiento_;
    QPointer<QPlainTextEdit> campoTitulo_;
    QPointer<QPlainTextEdit> campoNotas_;
    QPointer<TareaFotos> fotosEditables_;
    QPointer<SeccionDePregunta> seccionDePregunta_;
    QPointer<SeccionDeSubtareas> subtareas_;
    QPointer<AudioDeAdjuntos> audio_;
    bool dosColumnas_ = false;
    bool editandoEnCabecera_ = false;
    bool construccionPedida_ = false;
    int construcciones_ = 0;
};

}  // namespace tolvan
