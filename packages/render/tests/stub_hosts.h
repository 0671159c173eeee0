#pragma once

// Hosts that only need to exist: installed in the register's hooks, they make registerDefault()
// add the elements that depend on them. Every call does nothing and answers empty.

#include "render/host_interfaces.h"

namespace quorl::testing {

class NoStorage final : public QuorlStorageInterface {
public:
    Value getValue(const QString&) override { return {}; }
    void setValue(const QString&, const Value&) override {}
};

class NoHttp final : public QuorlHttpClientInterface {
public:
    Task<QuorlHttpResponse> send(QString, QString, QuorlHttpRequestOptions) override
    {
        co_return QuorlHttpResponse{};
    }
};

class NoHeaders final : public QuorlHttpHeadersInterface {
public:
    void setHeader(const QString&, const QString&) override {}
};

class NoData final : public QuorlDataLoaderInterface {
public:
    Task<std::optional<QString>> loadString(QString) override { co_return std::nullopt; }
};

class NoRecords final : public QuorlRecordStoreInterface {
public:
    Task<std::vector<MapRef>> list(QString) override { co_return {}; }
    Task<> put(QString, MapRef) override { co_return; }
    Task<> remove(QString, QString) override { co_return; }
    Task<> clear(QString) override { co_return; }
    Task<QStringList> collections() override { co_return {}; }
    Task<std::int64_t> schemaVersion(QString) override { co_return 0; }
    Task<> setSchemaVersion(QString, std::int64_t) override { co_return; }
};

} // namespace quorl::testing
