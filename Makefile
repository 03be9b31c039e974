# QuibRado: the two commands that matter are `make run` and `make test`.
JOBS ?= $(shell nproc)
GENERATOR := -G Ninja

RELEASE_DIR := build/release
TEST_DIR := build/asan
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz

.PHONY: run test bench fuzz deps build clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(RELEASE_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	@$(RELEASE_DIR)/apps/pdfdrell/pdfdrell $(ARGS)

test: deps
	@cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DPDFDRELL_SANITIZE=ON \
		-DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --repeat until-pass:2

bench: deps
	@cmake -S . -B $(BENCH_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DPDFDRELL_BENCH=ON >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	@scripts/run-benchmarks $(BENCH_DIR)

# Coverage-guided fuzzing with libFuzzer: `make fuzz FUZZER=cos_open_document_fuzzer SECONDS=600`.
FUZZER ?= cos_open_document_fuzzer
SECONDS ?= 300
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPDFDRELL_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@mkdir -p $(FUZZ_DIR)/corpus/$(FUZZER)
	@exe=$$(find $(FUZZ_DIR) -name $(FUZZER) -type f -executable | head -n1); \
	if [ -z "$$exe" ]; then \
		echo "no fuzzer named $(FUZZER); built:" $$(find $(FUZZ_DIR) -name '*_fuzzer*' -type f -executable -printf '%f '); \
		exit 1; \
	fi; \
	"$$exe" -max_total_time=$(SECONDS) -rss_limit_mb=4096 -timeout=20 \
		$(FUZZ_DIR)/corpus/$(FUZZER) ../shared/testdata

clean:
	rm -rf build
