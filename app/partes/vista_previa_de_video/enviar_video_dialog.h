#pragma once

// The composer shown before a video file is sent: its name, size and length, a preview that
// plays, the trim strip for videos of at least 2 s, a caption and the send button. It returns
// the caption and the chosen bounds; the upload cuts the video there. Files over 60 MiB are
// refused here.

#include "features/workspace/presentation/widgets/dialogs/medios_a_enviar.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace tolvan {

class ReproductorDePrevia;
class TiraDeRecorte;

class EnviarVideoDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLargoMaximo = 8000;

    // The preview player for a file path (none: this device cannot play it first).
    using FabricaDeReproductor = std::function<std::unique_ptr<ReproductorDePrevia>(const QString& ruta)>;
    static FabricaDeReproductor& crearReproductor();
    // The strip's thumbnails for a file: `alLlegar` is called with each encoded image in
    // order while `contexto` lives. By default the video part takes them.
    using FuenteDeCuadros = std::function<void(const QString& ruta, int cuantos, QObject* contexto,
                                               std::function<void(QByteArray)> alLlegar)>;
    static FuenteDeCuadros& sacarCuadros();

    EnviarVideoDialog(QString ruta, QString nombre, std::optional<qint64> pesoEnBytes, QString textoInicial,
                      QWidget* ventana);
    ~EnviarVideoDialog() override;

    qint64 _duracion() const;
    bool _sePuedeRecortar() const;
    bool _recortado() const;
    bool _pesaDemasiado() const;
    bool listo() const { return _listo; }
    std::optional<QString> error() const { return _error; }
    qint64 inicio() const { return _inicio; }
    qint64 fin() const { return _fin; }
    ReproductorDePrevia* reproductor() const { return _reproductor.get(); }
    // The strip's thumbnails received so far, and how many cells it has.
    const std::vector<QImage>& cuadros() const { return _cuadros; }
    int celdasDeLaTira() const { return _cuantosCuadros; }
    QPlainTextEdit* pie() const { return pie_; }

    void _alternar();
    void _alMoverManijas(double inicio, double fin);
    void _enviar();
    void cerrar();

Q_SIGNALS:
    // Once: what to send, or nothing when cancelled.
    void terminado(std::optional<tolvan::VideoAEnviar> resultado);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void armar();
    void _abrir();
    void alPreparar();
    void alFallar(const QString& error);
    void _pedirCuadros();
    void _alAvanzar();
    void mostrarEstado();
    void cerrarCon(std::optional<VideoAEnviar> resultado);
    QRectF rectDeVista() const;

    QString ruta_;
    QString nombre_;
    std::optional<qint64> peso_;
    std::unique_ptr<ReproductorDePrevia> _reproductor;
    bool _listo = false;
    std::optional<QString> _error;
    std::vector<QImage> _cuadros;
    int _cuantosCuadros = 0;
    qint64 _inicio = 0;
    qint64 _fin = 0;
    bool cerrado_ = false;
    std::optional<QString> avisoDelPie_;
    std::shared_ptr<bool> vida_ = std::make_shared<bool>(true);

    QToolButton* cerrar_ = nullptr;
    QLabel* nombreVista_ = nullptr;
    QLabel* datos_ = nullptr;
    QWidget* sinVista_ = nullptr;
    QLabel* errorVista_ = nullptr;
    QPointer<QWidget> video_;
    QLabel* insignia_ = nullptr;
    QToolButton* reproducir_ = nullptr;
    TiraDeRecorte* tira_ = nullptr;
    QLabel* posicion_ = nullptr;
    QLabel* tramo_ = nullptr;
    QLabel* pesaDemasiado_ = nullptr;
    QLabel* avisoPie_ = nullptr;
    QPlainTextEdit* pie_ = nullptr;
    QToolButton* enviar_ = nullptr;
};

}  // namespace tolvan
