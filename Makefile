# The two commands for people: `make test` and `make demo`. Both install what is missing first.
.PHONY: test demo bench deps native win32 clean

test: deps native win32

deps:
	scripts/install-deps

native: deps
	cmake --preset native
	cmake --build --preset native
	ctest --preset native

win32: deps
	cmake --preset win32
	cmake --build --preset win32
	ctest --preset win32

demo: deps
	cmake --preset win32
	cmake --build --preset win32
	scripts/demo

bench: deps
	cmake --preset win32
	cmake --build --preset win32 --target install_bench helpfiles_payload_full
	scripts/bench

clean:
	rm -rf build
