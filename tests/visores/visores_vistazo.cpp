// Shows one state of the media viewers and editors in one theme, to look at it by eye:
//   visores_vistazo imagen|pdf|pdf_angosto|recorte|marcas|enviar|camara|grabadora|video|
//                   enviar_video|sticker_editor|sticker_animado|stickers|stickers_fin|sticker_vista
//                   light|dark|high_contrast
// The PDF, video and sticker-sheet states start a tolvan-devserver and open a generated
// document, the server's sample video or an uploaded sticker from it. Prints the window's
// size on stdout once it is shown. Not a test; scripts/screens runs it under Xvfb.

#include "core/media/editor_de_marcas.h"
#include "core/net/api_config.h"
#include "core/ui/deferred/partes_diferidas.h"
#include "core/ui/theme/app_theme.h"
#include "devserver/devserver_process.h"
#include "partes/editor_de_imagen/anotar_imagen_view.h"
#include "features/workspace/presentation/widgets/dialogs/frente_de_enviar_imagen.h"
#include "features/workspace/presentation/widgets/dialogs/image_viewer_dialog.h"
#include "partes/editor_de_imagen/recortar_imagen_view.h"
#include "features/workspace/presentation/widgets/dialogs/visor_pdf_dialog.h"
#include "features/multimedia/services/codificador_gif.h"
#include "features/multimedia/services/proceso_en_vivo.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/dialogs/audio_recorder_dialog.h"
#include "partes/camara/camera_live_viewer_dialog.h"
#include "features/workspace/presentation/widgets/dialogs/editor_de_sticker.h"
#include "partes/vista_previa_de_video/enviar_video_dialog.h"
#include "features/workspace/presentation/widgets/dialogs/sticker_picker_sheet.h"
#include "features/workspace/presentation/widgets/dialogs/controles_de_video.h"
#include "features/workspace/presentation/widgets/dialogs/video_player_dialog.h"
#include "features/workspace/presentation/widgets/dialogs/vista_de_sticker.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <nlohmann/json.hpp>

#include <cstdio>

using namespace tolvan;

namespace {

// Paints a sample landscape at the requested size and returns it encoded as PNG. Every shape is
// placed by a fraction of the width or height, so the picture keeps its composition in landscape,
// portrait or square. At 1200x800 the sun is centred on (900, 240) with a radius of 80.
QByteArray foto(QSize tamano) {
    QImage img(tamano, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient cielo(0, 0, 0, tamano.height());
    cielo.setColorAt(0, QColor(0x2E, 0x7D, 0x9A));
    cielo.setColorAt(1, QColor(0xE8, 0xC1, 0x7A));
    // A QImage built from a size starts with undefined pixels, so this fill has to cover the whole
    // rectangle before anything else is drawn.
    p.fillRect(img.rect(), cielo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE0, 0x8A));
    p.drawEllipse(QPointF(tamano.width() * 0.75, tamano.height() * 0.3), tamano.height() * 0.1, tamano.height() * 0.1);
    p.setBrush(QColor(0x30, 0x3A, 0x52));
    // At 1200x800 the outline runs (0, 800), (420, 360), (720, 560), (960, 400), (1200, 800): two
    // peaks with a saddle between them, closed along the bottom edge.
    QPolygonF monte;
    monte << QPointF(0, tamano.height()) << QPointF(tamano.width() * 0.35, tamano.height() * 0.45)
          << QPointF(tamano.width() * 0.6, tamano.height() * 0.7)
          << QPointF(tamano.width() * 0.8, tamano.height() * 0.5) << QPointF(tamano.width(), tamano.height());
    p.drawPolygon(monte);
    // The painter must let go of the image before it is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Builds a three-page A4 PDF in memory, each page with a numbered title, 28 lines of text and a
// coloured block, so that scrolling and page changes have something to show.
QByteArray documento() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter escritor(&buffer);
    escritor.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one painter unit is one point, so the coordinates below can be read
    // against an A4 page of about 595 by 842 points.
    escritor.setResolution(72);
    QPainter p(&escritor);
    for (int i = 1; i <= 3; ++i) {
        // The writer already stands on its first page when painting begins; calling newPage() for
        // i = 1 would leave a blank page in front.
        if (i > 1) escritor.newPage();
        QFont titulo = p.font();
        titulo.setPointSize(22);
        titulo.setBold(true);
        p.setFont(titulo);
        p.drawText(QPointF(60, 90), QStringLiteral("Informe de obra — página %1").arg(i));
        // This copies the title font just set, so bold has to be switched off again. The painter
        // keeps its font across pages, which is why the title also sets both size and weight each
        // time round.
        QFont cuerpo = p.font();
        cuerpo.setPointSize(11);
        cuerpo.setBold(false);
        p.setFont(cuerpo);
        for (int l = 0; l < 28; ++l) {
            // Baselines go from 140 to 140 + 27 * 20 = 680, which leaves the block at 720 clear of
            // the text.
            p.drawText(QPointF(60, 140 + l * 20),
                       QStringLiteral("Renglón %1: avance de la losa, hormigonado y curado.").arg(l + 1));
        }
        p.fillRect(QRectF(60, 720, 200, 60), QColor(0x2E, 0x7D, 0x9A));
    }
    // Ending the painter is what completes the PDF; bytes returned before this would lack the
    // closing part of the document.
    p.end();
    return bytes;
}

// A webcam whose program writes one JPEG frame of the picture as soon as it starts.
class CamaraDeMuestra : public ProcesoEnVivo {
public:
    explicit CamaraDeMuestra(QByteArray png) : png_(std::move(png)) {}
    // Ignores the program and its arguments and emits a single frame through salida. The 100 ms
    // delay lets the caller return first, and with this object as the timer's context nothing
    // fires if it is destroyed meanwhile.
    void iniciar(const QString&, const QStringList&) override {
        QTimer::singleShot(100, this, [this] {
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            // The sample picture is held as PNG, so it is decoded and encoded again to give the
            // consumer JPEG bytes.
            QImage::fromData(png_).save(&buffer, "JPEG", 85);
            Q_EMIT salida(jpeg);
        });
    }
    // There is no real process to stop. A frame still waiting on the timer is not cancelled by
    // this call, only by destroying the object.
    void matar() override {}

private:
    QByteArray png_;
};

// Uploads bytes to the devserver as the client would; their absolute address.
QString subir(const QString& base, const QString& token, const QByteArray& bytes,
              const QString& nombre = QStringLiteral("informe.pdf"), const QByteArray& tipo = "application/pdf") {
    // The manager lives only for this call, so the function waits for the reply in a local event
    // loop instead of returning early. Timers and window events keep running during that wait.
    QNetworkAccessManager red;
    auto* partes = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart parte;
    parte.setHeader(QNetworkRequest::ContentDispositionHeader,
                    QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(nombre));
    parte.setHeader(QNetworkRequest::ContentTypeHeader, tipo);
    parte.setBody(bytes);
    partes->append(parte);
    // No content type is set on the request itself: for a multipart post Qt adds the header with
    // the boundary.
    QNetworkRequest pedido(QUrl(base + "/api/upload"));
    pedido.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply* respuesta = red.post(pedido, partes);
    // The multipart body must outlive the transfer; as a child of the reply it is freed together
    // with it.
    partes->setParent(respuesta);
    QEventLoop espera;
    // finished is also emitted when the request fails, so an error ends the wait too.
    QObject::connect(respuesta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    espera.exec();
    // With exceptions turned off, a body that is not valid JSON gives a discarded value, which
    // fails is_object() below and leads to an empty path.
    const auto json = nlohmann::json::parse(respuesta->readAll().toStdString(), nullptr, false);
    respuesta->deleteLater();
    // Takes "url" if the reply has it, otherwise "mediaUrl", otherwise an empty string.
    const std::string url = json.is_object() ? json.value("url", json.value("mediaUrl", std::string())) : std::string();
    // The address is built by ApiConfig, so callers set the API base and the media token before
    // uploading. The result is an empty string when mediaUrl gives no value.
    return ApiConfig::mediaUrl(QString::fromStdString(url)).value_or(QString());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Both arguments are optional. A state that matches no branch below leaves the window empty,
    // and its size is still printed; an unknown theme falls back to light.
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("imagen");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.resize(estado == QLatin1String("pdf_angosto") ? 459 : 1000, 760);
    window.move(0, 0);
    window.show();

    // Declared at this level so that, once a state starts it, the server lasts until the event
    // loop ends. States that need no server never call start().
    test::DevServer servidor;
    // The 1200x800 size is repeated by hand in the crop and markup states, so the three places
    // have to change together.
    const QByteArray paisaje = foto(QSize(1200, 800));
    if (estado == QLatin1String("imagen")) {
        DatosDelVisor datos;
        datos.name = QStringLiteral("Imagen de Marta");
        for (int i = 0; i < 3; ++i) {
            ImagenDeGaleria item;
            item.id = QString::number(i);
            item.titulo = QStringLiteral("Imagen de Marta");
            // The middle picture is landscape and its neighbours are portrait, so moving through
            // the gallery also changes the proportions.
            item.bytes = i == 1 ? paisaje : foto(QSize(800, 1000));
            datos.galeria.push_back(item);
        }
        // Opens on the middle of ids 0, 1 and 2, which leaves a picture on either side.
        datos.idInicial = QStringLiteral("1");
        ImageViewerDialog::mostrar(&window, datos);
    } else if (estado.startsWith(QLatin1String("pdf"))) {
        if (!servidor.start()) return 2;
        // The base and the token go in before the viewer is opened, because subir runs first, as
        // an argument of the call, and its address comes from ApiConfig.
        ApiConfig::setApiBaseForTesting(servidor.baseUrl());
        const auto sesion = servidor.signInDemo();
        ApiConfig::setMediaToken(sesion.token);
        mostrarVisorPdf(&window, QStringLiteral("Informe de obra – marzo 2025 (versión final).pdf"),
                        subir(servidor.baseUrl(), sesion.token, documento()));
    } else if (estado == QLatin1String("recorte")) {
        auto* vista = new RecortarImagenView(
            paisaje, AjusteDeImagen::inicial(1200, 800).conFino(8).conRecorte(QRectF(260, 180, 700, 480)), &window);
        vista->setGeometry(window.rect());
        // The parent window is already visible, and Qt keeps a child added after that hidden until
        // it is shown explicitly.
        vista->show();
    } else if (estado == QLatin1String("marcas")) {
        auto* vista = new AnotarImagenView(paisaje, QSizeF(1200, 800), &window);
        vista->setGeometry(window.rect());
        vista->show();
        EditorDeMarcas& e = vista->editor();
        e.setHerramienta(HerramientaMarca::rectangulo);
        // Gestures are given as fractions of the canvas, so its size is read only after the view
        // has its geometry and is shown.
        const QSizeF l = vista->lienzo().size();
        // Drags a rectangle from (10%, 20%) to (45%, 60%) by calling the editor's gesture handlers
        // in the order a real drag would.
        e._alEmpezar(QPointF(l.width() * 0.1, l.height() * 0.2));
        e._alMover(QPointF(l.width() * 0.45, l.height() * 0.6));
        e._alTerminar();
        // This tap lands on the rectangle's left edge, halfway down: 40% lies midway between 20%
        // and 60%.
        e._alTocar(QPointF(l.width() * 0.1, l.height() * 0.4));
        e.setHerramienta(HerramientaMarca::lapiz);
        e._alEmpezar(QPointF(l.width() * 0.55, l.height() * 0.7));
        // The stroke advances from 55% to 85% of the width while i % 5 makes the height climb from
        // 68% to 62% and drop back to 70%, giving a sawtooth of four teeth.
        for (int i = 1; i <= 20; ++i)
            e._alMover(QPointF(l.width() * (0.55 + i * 0.015), l.height() * (0.7 - (i % 5) * 0.02)));
        e._alTerminar();
        // Answers the request for text at once with a fixed string, so nobody has to type. It is
        // set before the tap made with the text tool.
        e.setPedirTexto(
            [](const QString&, std::function<void(std::optional<QString>)> r) { r(QStringLiteral("¡Acá!")); });
        e.setHerramienta(HerramientaMarca::texto);
        e._alTocar(QPointF(l.width() * 0.6, l.height() * 0.15));
        e.setHerramienta(HerramientaMarca::rectangulo);
        vista->refrescar();
    } else if (estado == QLatin1String("enviar")) {
        mostrarEnviarImagen(&window, paisaje, QStringLiteral("Así quedó la losa"));
    } else if (estado == QLatin1String("camara")) {
        // The factory is replaced before the dialog is built. The lambda holds its own copy of the
        // picture and makes a new sample camera on each call.
        ProcesoEnVivo::fabrica() = [paisaje] { return std::make_unique<CamaraDeMuestra>(paisaje); };
        (new CameraLiveViewerDialog(&window))->show();
    } else if (estado == QLatin1String("grabadora")) {
        (new AudioRecorderDialog(&window))->show();
    } else if (estado == QLatin1String("sticker_editor")) {
        mostrarEditorDeSticker(&window, foto(QSize(900, 1200)));
    } else if (estado == QLatin1String("sticker_animado")) {
        // A GIF of six frames of the sample picture, each a little lighter.
        std::vector<CuadroDeGif> cuadros;
        const QImage base = QImage::fromData(foto(QSize(240, 240))).convertToFormat(QImage::Format_RGBA8888);
        for (int i = 0; i < 6; ++i) {
            // Each frame starts from a deep copy of the base, so the white veils do not pile up:
            // their opacity is 0, 20, 40, 60, 80 and 100 out of 255.
            QImage cuadro = base.copy();
            QPainter pintor(&cuadro);
            pintor.fillRect(cuadro.rect(), QColor(255, 255, 255, i * 20));
            pintor.end();
            cuadros.push_back({cuadro, 120});
        }
        mostrarEditorDeSticker(&window, codificarGif(cuadros));
    } else if (estado == QLatin1String("stickers") || estado == QLatin1String("stickers_fin")) {
        auto* controlador = new WorkspaceController();  // demo mode: the pack and the empty message
        controlador->setParent(&window);
        // Set before the sheet is constructed, so the folder is already in place when it is built.
        StickerPickerSheet::setCarpetaDeRecursos(QStringLiteral(TOLVAN_CARPETA_DE_ASSETS));
        auto* hoja = new StickerPickerSheet(controlador, false, nullptr, &window);
        // A plain child widget does not paint its own background, and the window would show
        // through behind the sheet.
        hoja->setAutoFillBackground(true);
        // Docks the sheet along the bottom at full width; in a window 760 high it starts at y =
        // 420.
        hoja->setGeometry(0, window.height() - 340, window.width(), 340);
        hoja->show();
        // "stickers_fin": scrolled to its end, where the empty message stands under the pack.
        if (estado == QLatin1String("stickers_fin"))
            QTimer::singleShot(300, hoja, [hoja] {
                // The scroll range is known only after layout, hence the 300 ms wait; read too
                // early, the maximum could still be 0. This also comes before the size is printed
                // at 600 ms.
                if (auto* lista = hoja->findChild<QScrollArea*>(QStringLiteral("stickers-lista")))
                    lista->verticalScrollBar()->setValue(lista->verticalScrollBar()->maximum());
            });
    } else if (estado == QLatin1String("video") || estado == QLatin1String("enviar_video") ||
               estado == QLatin1String("sticker_vista")) {
        if (!servidor.start()) return 2;
        ApiConfig::setApiBaseForTesting(servidor.baseUrl());
        const auto sesion = servidor.signInDemo();
        ApiConfig::setMediaToken(sesion.token);
        if (estado == QLatin1String("video")) {
            auto* d = new VideoPlayerDialog(servidor.baseUrl() + QStringLiteral("/uploads/_video-de-muestra.webm"),
                                            std::nullopt, &window);
            d->show();
            // Paused a second and a half in, so that the controls stay in view.
            QTimer::singleShot(1500, d, [d] {
                // alternar is a toggle, so it is called only while the video is playing; otherwise
                // it could start playback instead of pausing it.
                if (d->controles() && d->controlador() && d->controlador()->reproduciendo()) d->controles()->alternar();
            });
        } else if (estado == QLatin1String("enviar_video")) {
            // The file is never opened here: the object only supplies the path and the size on
            // disk.
            QFile muestra(QStringLiteral(TOLVAN_VIDEO_DE_MUESTRA));
            auto* d =
                new EnviarVideoDialog(muestra.fileName(), QStringLiteral("Recorrida por la obra – planta baja.webm"),
                                      muestra.size(), QStringLiteral("Así va la planta baja"), &window);
            d->show();
            // Moves the handles after the dialog has had 1.5 seconds to load, and a second before
            // the size is printed. With the dialog as context, closing it earlier cancels the
            // call.
            QTimer::singleShot(1500, d, [d] { d->_alMoverManijas(500, 2500); });
        } else {
            QFile pack(QStringLiteral(TOLVAN_CARPETA_DE_ASSETS "/stickers/twemoji/festejo.png"));
            pack.open(QIODevice::ReadOnly);
            // Passes its own name and type, since the defaults of subir describe a PDF.
            const QString url =
                subir(servidor.baseUrl(), sesion.token, pack.readAll(), QStringLiteral("sticker.png"), "image/png");
            auto* controlador = new WorkspaceController();
            controlador->setParent(&window);
            mostrarVistaDeSticker(&window, controlador, url);
        }
    }
    // Has to cover the same states that start the server above; "video" also matches enviar_video.
    // A new state that needs the server but is missed here would get the short delay.
    const bool conServidor = estado.startsWith(QLatin1String("pdf")) || estado.contains(QLatin1String("video")) ||
                             estado == QLatin1String("sticker_vista");
    // The printed size is the sign that the state is ready to be looked at, so the delay outlasts
    // the timers above: 2500 ms against 1500 for video, 600 against 300 for the sticker sheet.
    QTimer::singleShot(conServidor ? 2500 : 600, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        // Output to a pipe is buffered and the program keeps running afterwards, so without the
        // flush a waiting reader would not get the line.
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
