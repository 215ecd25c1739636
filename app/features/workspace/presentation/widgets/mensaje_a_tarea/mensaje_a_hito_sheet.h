#pragma once

// The message-to-task sheet: the title, the description, the subtasks and the photos of a new
// task, with where it goes, its type, who takes it on and its due date. Wide windows show it
// as a dialog with a side column; narrow ones as a bottom sheet with one column. It creates
// nothing: it closes with what was chosen (`DatosDeHito`), and its opener creates the task.
// While anything differs from how it opened, leaving it by Escape, a click beside it or the
// close button asks first whether to discard; "Cancelar" leaves at once.

#include "features/workspace/presentation/widgets/mensaje_a_tarea/estado_de_mensaje_a_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/tarea_fotos.h"

#include <QPointer>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvan {

class ArrastreDeFilas;
class CampoDeHito;
class ProtegerCambiosSinGuardar;

class MensajeAHitoSheet : public QWidget, public DestinoDeFotos {
    Q_OBJECT
public:
    // `salida` receives the result when the user creates.
    MensajeAHitoSheet(ParametrosDeMensajeAHito hoja, std::shared_ptr<std::optional<DatosDeHito>> salida,
                      QWidget* parent = nullptr);
    ~MensajeAHitoSheet() override;

    MensajeAHitoSheetState& estado() { return estado_; }
    const MensajeAHitoSheetState& estado() const { return estado_; }

    // The create action: closes with the result when creating is allowed.
    void _crear();
    // "Cancelar": closes at once without a result.
    void cancelar();
    // The header's close button: through the unsaved-changes guard.
    void pedirCierre();
    // Asks whether to discard what was written; true only for "Descartar".
    QCoro::Task<bool> _confirmarDescarte();
    // Opens the calendar on today; a chosen day becomes the due date.
    QCoro::Task<void> _elegirFecha();
    // Adds a picture through the photo strip (`TareaFotosState.agregar`); nothing before the
    // strip exists.
    void agregarImagen(const QByteArray& bytes, const QString& extension, const QString& tipo = QStringLiteral("foto"));
    // The strip's add and remove operations: the photo joins or leaves the sheet's state.
    QCoro::Task<bool> agregarFoto(QByteArray bytes, QString nombre, QString tipo) override;
    QCoro::Task<bool> quitarFoto(FotoVisible foto) override;
    // Redraws the controls that follow the state.
    void refrescar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void construirAncha();
    void construirCompacta();
    QWidget* construirCampos(QWidget* padre);
    QWidget* construirSubtareas(QWidget* padre);
    void reconstruirFilasDeSubtareas();
    void reconstruirFotos();
    QWidget* seccionDeDestino(QWidget* padre);
    QWidget* seccionDeTipo(QWidget* padre);
    QWidget* seccionDeResponsables(QWidget* padre);
    QWidget* seccionDeFecha(QWidget* padre, const QString& titulo = QStringLiteral("Fecha límite"));
    // The request form (with `paraEquipo`): its "Para" section, its summary, its main column
    // in the wide frame, and what follows its state.
    QWidget* _buildParaEquipo(QWidget* padre);
    QWidget* resumenQueQueda(QWidget* padre);
    QWidget* columnaParaEquipo(QWidget* padre);
    void refrescarParaEquipo();
    // The compact frame's create button takes the bar's width: its label is cut to it.
    void ajustarTextoDeCrear();
    QWidget* etiqueta(const QString& texto, QWidget* padre) const;
    QCoro::Task<void> sumarResponsable();
    QCoro::Task<void> pegarEnDescripcion();
    void disponerColumnas();
    void ordenarTab();
    void disponerColumnas(int anchoDelCuerpo);

    MensajeAHitoSheetState estado_;
    std::shared_ptr<std::optional<DatosDeHito>> salida_;
    const bool compacta_;
    ProtegerCambiosSinGuardar* guardia_ = nullptr;
    CampoDeHito* titulo_ = nullptr;
    CampoDeHito* descripcion_ = nullptr;
    CampoDeHito* nuevaSubtarea_ = nullptr;
    QLabel* etiquetaDelTitulo_ = nullptr;
    QLabel* ayuda_ = nullptr;
    QLabel* etiquetaDeSubtareas_ = nullptr;
    QLabel* etiquetaDeFotos_ = nullptr;
    QLabel* atajo_ = nullptr;
    QWidget* iconoNuevaSubtarea_ = nullptr;
    QWidget* agregarSubtarea_ = nullptr;
    QVBoxLayout* filasDeSubtareas_ = nullptr;
    ArrastreDeFilas* arrastre_ = nullptr;
    QVBoxLayout* fotos_ = nullptr;
    QPointer<TareaFotos> tira_;
    QPushButton* crear_ = nullptr;
    QWidget* cuerpo_ = nullptr;
    QBoxLayout* columnas_ = nullptr;
    QWidget* lateral_ = nullptr;
    // Compact form: one holder per option section; wide form: the side column's sections.
    QVBoxLayout* destino_ = nullptr;
    QVBoxLayout* tipo_ = nullptr;
    QVBoxLayout* responsables_ = nullptr;
    QVBoxLayout* fecha_ = nullptr;
    QVBoxLayout* secciones_ = nullptr;
    // The request form's holders of the summary (both frames) and of the "Para" section
    // (compact frame; the wide one shows it among the side sections).
    QVBoxLayout* resumen_ = nullptr;
    QVBoxLayout* para_ = nullptr;
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

// Opens the sheet over the window of `contexto`: a dialog on windows wider than 900, a
// protected bottom sheet otherwise (which sets `compacta`). Completes with the result, or
// nothing when the sheet closed another way.
QCoro::Task<std::optional<DatosDeHito>> mostrarMensajeAHito(QWidget* contexto, ParametrosDeMensajeAHito hoja);

}  // namespace tolvan
