/*
 * Registers three bridge commands: one that ends the app, and two that read and write a whole
 * persisted text file through FileStore. Ending goes through ExitControl, whose default asks the
 * running Qt event loop to quit with code 0, falling back to cleanup and std::exit otherwise. Load
 * replies with the file text, with null for a missing file, or with the read error.
 */
#include "host/host_commands.h"

#include "host/file_store.h"
#include "host/logging.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>

namespace quorvel::host {

ExitControl ExitControl::forRunningApplication() {
    ExitControl control;
    control.requestEventLoopExit = []() {
        QCoreApplication* app = QCoreApplication::instance();
        // A loop level of 0 means no event loop runs on the application's thread, where
        // QCoreApplication::exit would do nothing; false then sends endProcess to its fallback.
        if (!app || app->thread()->loopLevel() == 0) return false;
        QCoreApplication::exit(0);
        return true;
    };
    control.cleanup = []() {};
    control.terminate = [](int code) { std::exit(code); };
    return control;
}

void endProcess(const ExitControl& control) {
    // A missing requestEventLoopExit counts as unreachable, so the process still ends through
    // cleanup and terminate.
    if (control.requestEventLoopExit && control.requestEventLoopExit()) return;
    qCCritical(lcApp) << "exit request could not reach the event loop; ending the process";
    if (control.cleanup) control.cleanup();
    if (control.terminate) control.terminate(0);
}

void registerHostCommands(CommandBridge& bridge, ExitControl exitControl) {
    bridge.registerCommand(
        QStringLiteral("exit_app"), {},
        [control = std::move(exitControl)](const Json&, CommandBridge::ReplyFn reply) {
            // The reply goes out before ending, so the caller sees success even though the process
            // is about to stop.
            reply(BridgeReply::success());
            endProcess(control);
        });

    bridge.registerCommand(
        QStringLiteral("load_persisted_json"), {{QStringLiteral("filePath"), ArgType::Text}},
        [](const Json& args, CommandBridge::ReplyFn reply) {
            const QString path = QString::fromStdString(args.at("filePath").get<std::string>());
            const ReadOutcome outcome = FileStore::readPersistedText(path);
            if (!outcome.ok()) {
                reply(BridgeReply::failure(outcome.error));
            } else if (!outcome.text) {
                // A missing file is a success with a null value, distinct from an empty file,
                // which replies with an empty string.
                reply(BridgeReply::success(nullptr));
            } else {
                reply(BridgeReply::success(outcome.text->toStdString()));
            }
        },
        /*readOnlyAllowed=*/true);

    bridge.registerCommand(
        QStringLiteral("save_persisted_json"),
        {{QStringLiteral("filePath"), ArgType::Text}, {QStringLiteral("payload"), ArgType::Text}},
        [](const Json& args, CommandBridge::ReplyFn reply) {
            const QString path = QString::fromStdString(args.at("filePath").get<std::string>());
            // Taken by reference, so the payload is copied only once, into the QByteArray.
            const std::string& payload = args.at("payload").get_ref<const std::string&>();
            const Status status = FileStore::writePersistedText(
                path, QByteArray(payload.data(), static_cast<qsizetype>(payload.size())));
            reply(status ? BridgeReply::success() : BridgeReply::failure(status.error));
        });
}

}  // namespace quorvel::host
