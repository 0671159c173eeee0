// A page script of the fixture site: marks the document once it has run.
document.documentElement.dataset.helloScript = 'ran';
