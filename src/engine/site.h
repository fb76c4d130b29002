#pragma once
// A web site as the program asks, keeps and shows it: scheme, host and port of an address.
// One notion for the sites' questions, the answers kept for them, the list of those answers and
// the notifications, so that what the user reads is what is kept.

#include <QString>
#include <QUrl>

namespace zarvo {

class Site
{
public:
    Site() = default;
    // The site of an address; an address without a scheme or host gives no site (isValid()
    // false): such an origin is never asked anything.
    static Site of(const QUrl &address);
    // The site of a key as key() writes it; no site when the text is not one.
    static Site fromKey(const QString &key);

    bool isValid() const { return !m_host.isEmpty(); }

    // "https://example.org", "http://127.0.0.1:8080", "http://[::1]:81": how the answers are
    // kept. The host in its ASCII form, so that look-alike names never meet.
    QString key() const;
    // What the user reads: "example.org", "127.0.0.1:8080", "[::1]:81". An internationalised
    // name shows in Unicode only when it cannot pass for another (one script per label, no
    // Cyrillic spelling of a Latin word); else in its ASCII form ("xn--...").
    QString display() const;

    QString scheme() const { return m_scheme; }
    QString host() const { return m_host; } // ASCII form, IPv6 without brackets
    int port() const { return m_port; }

    bool operator==(const Site &) const = default;

private:
    QString hostWithPort(const QString &host) const;

    QString m_scheme;
    QString m_host;
    int m_port = -1;
};

} // namespace zarvo
