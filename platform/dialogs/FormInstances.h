#pragma once

#include "platform/dialogs/Form.h"
#include "platform/dialogs/FormServices.h"
#include "platform/runtime/PlatformError.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>

namespace tw {

// The default instances of the program's forms: each form type has at most one, created on
// first use and destroyed when a caller releases it, so that the next use starts with a fresh
// instance. The application holds one of these; forms reach each other through it.
//
//     forms.get<frmAbout>().Display(connect);
//     forms.release<frmAbout>(); // Terminate runs once nothing else holds the instance
class FormInstances
{
public:
    template <typename T> using Factory = std::function<std::shared_ptr<T>(FormInstances &)>;

    explicit FormInstances(FormServices services) : m_services(services) {}
    FormInstances(const FormInstances &) = delete;
    FormInstances &operator=(const FormInstances &) = delete;
    // Releases every instance, the newest first.
    ~FormInstances();

    const FormServices &services() const { return m_services; }

    // How instances of T are made; without a factory, makeForm<T>(*this).
    template <typename T> void setFactory(Factory<T> factory)
    {
        entry<T>().factory = [factory = std::move(factory)](FormInstances &forms) {
            return std::shared_ptr<Form>(factory(forms));
        };
    }

    // The default instance of T, created (Initialize) on first use.
    template <typename T> T &get() { return *ref<T>(); }

    // A counted reference to the default instance; it keeps the instance alive after release.
    template <typename T> std::shared_ptr<T> ref()
    {
        Entry &e = entry<T>();
        if (!e.instance) {
            e.instance = e.factory ? e.factory(*this) : defaultFactory<T>();
            e.created = ++m_creations;
        }
        return std::static_pointer_cast<T>(e.instance);
    }

    template <typename T> bool exists() const
    {
        const auto found = m_entries.find(std::type_index(typeid(T)));
        return found != m_entries.end() && found->second.instance != nullptr;
    }

    // Drops the default instance ("Set frmX = Nothing"): the next get() makes a new one.
    template <typename T> void release()
    {
        const auto found = m_entries.find(std::type_index(typeid(T)));
        if (found == m_entries.end())
            return;
        // Moved out first: a Terminate that uses the registry finds the entry already empty.
        const std::shared_ptr<Form> gone = std::move(found->second.instance);
        found->second.instance.reset();
    }

private:
    struct Entry
    {
        std::function<std::shared_ptr<Form>(FormInstances &)> factory;
        std::shared_ptr<Form> instance;
        std::uint64_t created = 0;
    };

    template <typename T> Entry &entry()
    {
        static_assert(std::is_base_of_v<Form, T>, "default instances are forms");
        return m_entries[std::type_index(typeid(T))];
    }

    template <typename T> std::shared_ptr<Form> defaultFactory()
    {
        if constexpr (std::is_constructible_v<T, FormInstances &>)
            return makeForm<T>(*this);
        else
            throw PlatformError(Err::CannotCreateObject);
    }

    FormServices m_services;
    std::map<std::type_index, Entry> m_entries;
    std::uint64_t m_creations = 0;
};

} // namespace tw
