#pragma once

// `RegistrarTrabajo`: the form that records work on a task, a free text and up
// to ten attachments (picked or pasted), sent in one go with a progress bar for
// the uploads and a failure box with a retry. What was typed or added while a
// send was under way stays in the form when that send succeeds: only what was
// sent is taken out.

#include "features/workspace/presentation/controllers/send/registro_de_trabajo.h"
#include "features/workspace/presentation/viewmodels/tarea/textos_del_trabajo.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tolvan {

class DisposicionQueSeParte;
class IndicadorDeCarga;

using AdjuntosParaSubir = std::vector<std::shared_ptr<AdjuntoParaSubir>>;

// Where the form sends an entry: completes on success, throws the failure
// otherwise; the progress of the uploads is reported as a fraction any number
// of times.
class DestinoDelRegistro {
public:
    virtual ~DestinoDelRegistro() = default;
    virtual QCoro::Task<void> alRegistrar(QString texto, AdjuntosParaSubir adjuntos,
                                          std::function<void(double)> progreso) = 0;
};

// The files the user picks for an entry: their bytes, or a path to read them
// from.
class ElegidorDeAdjuntos {
public:
    struct Elegido {
        QByteArray bytes;
        std::optional<QString> ruta;
        QString nombre;
    };
    virtual ~ElegidorDeAdjuntos() = default;
    // Several files, images only or of any type; none when cancelled. May throw.
    virtual QCoro::Task<std::vector<Elegido>> elegir(bool soloImagenes) = 0;
};

class RegistrarTrabajo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaximoDeCaracteres = 4000;
    static constexpr int kContadorDesde = 3700;
    static constexpr int kMaximoDeAdjuntos = 10;
    static constexpr int kAnchoEnUnaFila = 520;

    // `destino` and `elegidor` outlive the form; without a picker the pick
    // buttons do nothing.
    RegistrarTrabajo(DestinoDelRegistro& destino, ElegidorDeAdjuntos* elegidor, QWidget* parent = nullptr);

    // The counter under the field: "3701 / 4000" once the text is longer than
    // 3700; empty before.
    static QString textoDelContador(int largo);
    // The kind of a file picked with "Archivo", by its name.
    static QString tipoDeArchivo(const QString& nombre);

    QString texto() const;
    const AdjuntosParaSubir& adjuntos() const { return adjuntos_; }
    bool enviando() const { return enviando_; }
    std::optional<double> progreso() const { return progreso_; }
    const std::optional<QString>& error() const { return error_; }
    bool hayAlgo() const;
    bool puedeRegistrar() const { return hayAlgo() && !enviando_; }

    // Adds what fits of the new attachments; says "Hasta 10 adjuntos por
    // entrada." when some did not.
    void sumar(AdjuntosParaSubir nuevos);
    void quitar(int indice);
    // Sends the form's text and attachments (nothing unless there is something
    // and no send is under way).
    QCoro::Task<void> registrar();
    // The image on the clipboard, as an attachment; nothing when it holds text.
    QCoro::Task<void> pegarImagen();
    QCoro::Task<void> elegir(bool soloImagenes);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void construir();
    void actualizar();
    void rehacerAdjuntos();
    void alCambiarTexto();
    void ponerFila(bool enUnaFila);
    // After a successful send: the text sent and the attachments sent come out;
    // what came in meanwhile stays.
    void quitarLoEnviado(const QString& textoEnviado, const AdjuntosParaSubir& enviados);

    DestinoDelRegistro& destino_;
    ElegidorDeAdjuntos* elegidor_;
    AdjuntosParaSubir adjuntos_;
    bool enviando_ = false;
    std::optional<double> progreso_;
    std::optional<QString> error_;

    QPlainTextEdit* campo_ = nullptr;
    QLabel* contador_ = nullptr;
    QWidget* filaDeAdjuntos_ = nullptr;
    DisposicionQueSeParte* disposicionDeAdjuntos_ = nullptr;
    QProgressBar* barra_ = nullptr;
    QWidget* caja_ = nullptr;
    QLabel* textoDeError_ = nullptr;
    QPushButton* reintentar_ = nullptr;
    QPushButton* imagen_ = nullptr;
    QPushButton* archivo_ = nullptr;
    QLabel* pista_ = nullptr;
    QPushButton* boton_ = nullptr;
    IndicadorDeCarga* girador_ = nullptr;
    QHBoxLayout* filaDeAcciones_ = nullptr;
    QHBoxLayout* filaDelBoton_ = nullptr;
    bool enUnaFila_ = true;
    bool recortando_ = false;
};

}  // namespace tolvan
