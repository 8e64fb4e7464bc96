// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "serve/ServeOptions.h"

#include <QFile>

#include "serve/Credentials.h"
#include "serve/ServeAddress.h"

namespace serve {

// Checks a request in a fixed order: the address, the password file, then the key and the
// certificate. The first failure ends it with nullopt and its text in `problem`, so half-filled
// options never reach the caller. A file that is not asked for leaves its fields as constructed.
std::optional<ServerOptions> PrepareServerOptions(const ServeRequest& request,
                                                  std::string& problem) {
    ServerOptions options;
    const std::optional<ServeAddress> address = ParseServeAddress(request.address, problem);
    if (!address) {
        // The parser's text names no option, so it is added here; messages about the files pass on
        // as they are.
        problem = "--serve: " + problem;
        return std::nullopt;
    }
    options.address = *address;
    if (!request.passwordFile.empty()) {
        options.credentials = ReadPasswordFile(request.passwordFile, problem);
        if (!options.credentials) return std::nullopt;
    }
    // One name alone enters this branch too, so it is not quietly taken as a request without TLS.
    if (!request.certificateFile.empty() || !request.keyFile.empty()) {
        // The certificate is public; the key is a secret like the password.
        std::optional<std::string> key = ReadPrivateFile(request.keyFile, problem);
        if (!key) return std::nullopt;
        QFile certificate(QString::fromStdString(request.certificateFile));
        if (!certificate.open(QIODevice::ReadOnly)) {
            problem = request.certificateFile +
                      " cannot be read: " + certificate.errorString().toStdString();
            return std::nullopt;
        }
        options.certificatePem = certificate.readAll().toStdString();
        options.keyPem = std::move(*key);
    }
    return options;
}

}  // namespace serve
