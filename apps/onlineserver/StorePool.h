#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/online/store/AccountStore.h"

// The stores (database connections) that the server's workers share: each request leases one for
// its length. Stores are made on demand up to `size`; a request waits when all are leased.
class StorePool {
public:
    using Factory = std::function<std::unique_ptr<platform::AccountStore>()>;

    StorePool(Factory factory, size_t size) : factory_(std::move(factory)), size_(size) {}

    class Lease {
    public:
        Lease(StorePool& pool, std::unique_ptr<platform::AccountStore> store)
            : pool_(pool), store_(std::move(store)) {}
        ~Lease() { pool_.Return(std::move(store_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        platform::AccountStore& operator*() const { return *store_; }
        platform::AccountStore* operator->() const { return store_.get(); }

    private:
        StorePool& pool_;
        std::unique_ptr<platform::AccountStore> store_;
    };

    // Throws StoreError when a new store cannot be made (the database is away).
    Lease Acquire();

private:
    void Return(std::unique_ptr<platform::AccountStore> store);

    Factory factory_;
    size_t size_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<platform::AccountStore>> idle_;
    size_t made_ = 0;
};
