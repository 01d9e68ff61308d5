#pragma once

#include "platform/Db.h"

#include <QVarLengthArray>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform {

// Values made from some fields of a record once per distinct server text of those fields: a
// reading of thousands of records that name a few days, types or prices makes each value once
// instead of once per record. Where the driver keeps no server texts, or once `limit` distinct
// texts have been seen (a column of names, where nothing repeats), the value is made for every
// record.
template <class Value> class ValuesByServerText {
public:
    explicit ValuesByServerText(std::initializer_list<int> fields,
                                size_t limit = std::numeric_limits<size_t>::max())
        : m_fields(fields)
        , m_limit(limit)
    {}

    // The value of the record's fields: make(record) for texts not seen before.
    template <class Make> Value get(const Recordset& record, Make&& make)
    {
        if (!m_serverTexts)
            m_serverTexts = record.hasServerTexts();
        if (m_full || !*m_serverTexts)
            return make(record);
        m_key.clear();
        for (const int field : m_fields) {
            const std::optional<QByteArrayView> text = record.serverText(field);
            if (!text)
                return make(record);
            // No server text holds a NUL, so it ends each field's text unmistakably.
            m_key.append(text->data(), static_cast<size_t>(text->size())).push_back('\0');
        }
        const auto found = m_values.find(m_key);
        if (found != m_values.end())
            return found->second;
        Value value = make(record);
        if (m_values.size() < m_limit) {
            m_values.emplace(m_key, value);
        } else {
            m_full = true;
            m_values = {};
        }
        return value;
    }

private:
    QVarLengthArray<int, 2> m_fields;
    size_t m_limit;
    std::optional<bool> m_serverTexts; // the driver's, found on the first record
    bool m_full = false;
    std::string m_key; // keeps its room from one record to the next
    std::unordered_map<std::string, Value> m_values;
};

} // namespace platform
